#pragma once
// The built-in sprite sheets (assets/sprites) and the animation clips they were drawn for.
//
// Header only and standard library only, so the prefab code can build its sprites and animation
// clips from these tables without linking the renderer. A sprite shows sheet `sheet` when its
// SpriteRenderer::image (or its clip's AnimationClip::image) names it; set SpriteRenderer::size to
// the frame size (sliced sheets: to any size, the middle repeats). A clip plays frames
// firstFrame .. firstFrame + frameCount - 1, each frameSeconds long.
//
// Art conventions: the player faces right (its object's x scale is Facing); the crawler and the
// worm face left (their x scale is -Facing); the arrow flies right; dust is white so a particle's
// colour tints it. Pictures stand on the bottom row of their frame.
#include <array>
#include <string_view>

namespace ledge::render::sprites {

struct SheetInfo {
    std::string_view name;
    int frameWidth;
    int frameHeight;
    int frameCount;
    bool sliced; // drawn larger than a frame, it keeps its borders and repeats its middle
};

struct ClipInfo {
    std::string_view sheet;
    std::string_view clip; // the animation state name the game plays
    int firstFrame;
    int frameCount;
    float frameSeconds;
    bool loop;
};

inline constexpr std::array kSheets{
    SheetInfo{"player", 24, 16, 25, false},
    SheetInfo{"crawler", 16, 16, 3, false},
    SheetInfo{"worm", 16, 16, 5, false},
    SheetInfo{"platform", 32, 8, 1, true},
    SheetInfo{"block", 16, 16, 1, true},
    SheetInfo{"falling_platform", 32, 8, 5, true},
    SheetInfo{"spike", 16, 16, 1, true},
    SheetInfo{"spring", 16, 16, 4, false},
    SheetInfo{"refill", 16, 16, 5, false},
    SheetInfo{"potion", 16, 16, 2, false},
    SheetInfo{"checkpoint", 16, 32, 3, false},
    SheetInfo{"door", 16, 24, 2, false},
    SheetInfo{"arrow", 16, 8, 1, false},
    SheetInfo{"dust", 8, 8, 4, false},
    SheetInfo{"heart", 8, 8, 1, false},
    SheetInfo{"heart_empty", 8, 8, 1, false},
};

inline constexpr std::array kClips{
    // The player's states (the names Player::UpdateSprite plays).
    ClipInfo{"player", "Idle", 0, 2, 0.5f, true},
    ClipInfo{"player", "Run", 2, 4, 0.1f, true},
    ClipInfo{"player", "Jump", 6, 1, 0.1f, true},
    ClipInfo{"player", "Fall", 7, 1, 0.1f, true},
    ClipInfo{"player", "Dash", 8, 2, 0.05f, true},
    ClipInfo{"player", "WallSlide", 10, 1, 0.1f, true},
    ClipInfo{"player", "LadderClimb", 11, 2, 0.15f, true},
    ClipInfo{"player", "LedgeHang", 13, 1, 0.1f, true},
    ClipInfo{"player", "LedgeClimb", 14, 2, 0.2f, false},
    ClipInfo{"player", "Ducking", 16, 1, 0.1f, true},
    // Attack: wind-up, swing (hit box on), follow-through; Shoot: raise, draw, release (arrow).
    ClipInfo{"player", "Attack", 17, 3, 0.1f, false},
    ClipInfo{"player", "Shoot", 20, 3, 0.1f, false},
    ClipInfo{"player", "Push", 23, 2, 0.2f, true},
    // Enemies.
    ClipInfo{"crawler", "Normal", 0, 2, 0.15f, true},
    ClipInfo{"crawler", "Death", 2, 1, 0.1f, false},
    ClipInfo{"worm", "Idle", 0, 2, 0.4f, true},
    ClipInfo{"worm", "Run", 2, 2, 0.15f, true},
    ClipInfo{"worm", "Death", 4, 1, 0.1f, false},
    // Level pieces.
    ClipInfo{"falling_platform", "Idle", 0, 1, 0.1f, true},
    ClipInfo{"falling_platform", "Fall", 1, 4, 0.1f, false},
    ClipInfo{"spring", "Idle", 0, 1, 0.1f, true},
    ClipInfo{"spring", "Spring-Bounce", 1, 3, 0.05f, false},
    ClipInfo{"refill", "Idle", 0, 4, 0.15f, true},
    ClipInfo{"potion", "Idle", 0, 2, 0.4f, true},
    ClipInfo{"checkpoint", "Disabled", 0, 1, 0.1f, true},
    ClipInfo{"checkpoint", "Enabled", 1, 2, 0.2f, true},
    ClipInfo{"door", "Idle", 0, 1, 0.1f, true},
    ClipInfo{"dust", "Puff", 0, 4, 0.08f, false},
};

// Frames without a clip: "refill" 4 (used, an empty outline), "door" 1 (open), "platform" 0,
// "block" 0, "spike" 0, "arrow" 0, "heart" 0, "heart_empty" 0.

// The sheet called `name`, or nullptr.
constexpr const SheetInfo* findSheet(std::string_view name) {
    for (const SheetInfo& s : kSheets)
        if (s.name == name) return &s;
    return nullptr;
}

// The clip `clip` of sheet `sheet`, or nullptr.
constexpr const ClipInfo* findClip(std::string_view sheet, std::string_view clip) {
    for (const ClipInfo& c : kClips)
        if (c.sheet == sheet && c.clip == clip) return &c;
    return nullptr;
}

} // namespace ledge::render::sprites

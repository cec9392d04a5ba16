#pragma once
// The built-in sprite sheets (assets/sprites) and the animation clips they were drawn for.
//
// Header only and standard library only, so the prefab code can build its sprites and animation
// clips from these tables without linking the renderer, and the renderer reads them from here. A sprite shows sheet `sheet` when its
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

struct SheetSpec {
    std::string_view name;
    int frameWidth;
    int frameHeight;
    int frameCount;
    bool sliced; // drawn larger than a frame, it keeps its borders and repeats its middle
};

struct ClipSpec {
    std::string_view sheet;
    std::string_view clip; // the animation state name the game plays
    int firstFrame;
    int frameCount;
    float frameSeconds;
    bool loop;
};

inline constexpr std::array kSheets{
    SheetSpec{"player", 24, 16, 25, false},
    SheetSpec{"crawler", 16, 16, 3, false},
    SheetSpec{"worm", 16, 16, 5, false},
    SheetSpec{"platform", 32, 8, 1, true},
    SheetSpec{"block", 16, 16, 1, true},
    SheetSpec{"falling_platform", 32, 8, 5, true},
    SheetSpec{"spike", 16, 16, 1, true},
    SheetSpec{"spring", 16, 16, 4, false},
    SheetSpec{"refill", 16, 16, 5, false},
    SheetSpec{"potion", 16, 16, 2, false},
    SheetSpec{"checkpoint", 16, 32, 3, false},
    SheetSpec{"door", 16, 24, 2, false},
    SheetSpec{"arrow", 16, 8, 1, false},
    SheetSpec{"dust", 8, 8, 4, false},
    SheetSpec{"heart", 8, 8, 1, false},
    SheetSpec{"heart_empty", 8, 8, 1, false},
};

inline constexpr std::array kClips{
    // The player's states (the names Player::UpdateSprite plays).
    ClipSpec{"player", "Idle", 0, 2, 0.5f, true},
    ClipSpec{"player", "Run", 2, 4, 0.1f, true},
    ClipSpec{"player", "Jump", 6, 1, 0.1f, true},
    ClipSpec{"player", "Fall", 7, 1, 0.1f, true},
    ClipSpec{"player", "Dash", 8, 2, 0.05f, true},
    ClipSpec{"player", "WallSlide", 10, 1, 0.1f, true},
    ClipSpec{"player", "LadderClimb", 11, 2, 0.15f, true},
    ClipSpec{"player", "LedgeHang", 13, 1, 0.1f, true},
    ClipSpec{"player", "LedgeClimb", 14, 2, 0.2f, false},
    ClipSpec{"player", "Ducking", 16, 1, 0.1f, true},
    // Attack: wind-up, swing (hit box on), follow-through; Shoot: raise, draw, release (arrow).
    ClipSpec{"player", "Attack", 17, 3, 0.1f, false},
    ClipSpec{"player", "Shoot", 20, 3, 0.1f, false},
    ClipSpec{"player", "Push", 23, 2, 0.2f, true},
    // Enemies.
    ClipSpec{"crawler", "Normal", 0, 2, 0.15f, true},
    ClipSpec{"crawler", "Death", 2, 1, 0.1f, false},
    ClipSpec{"worm", "Idle", 0, 2, 0.4f, true},
    ClipSpec{"worm", "Run", 2, 2, 0.15f, true},
    ClipSpec{"worm", "Death", 4, 1, 0.1f, false},
    // Level pieces.
    ClipSpec{"falling_platform", "Idle", 0, 1, 0.1f, true},
    ClipSpec{"falling_platform", "Fall", 1, 4, 0.1f, false},
    ClipSpec{"spring", "Idle", 0, 1, 0.1f, true},
    ClipSpec{"spring", "Spring-Bounce", 1, 3, 0.05f, false},
    ClipSpec{"refill", "Idle", 0, 4, 0.15f, true},
    ClipSpec{"potion", "Idle", 0, 2, 0.4f, true},
    ClipSpec{"checkpoint", "Disabled", 0, 1, 0.1f, true},
    ClipSpec{"checkpoint", "Enabled", 1, 2, 0.2f, true},
    ClipSpec{"door", "Idle", 0, 1, 0.1f, true},
    ClipSpec{"dust", "Puff", 0, 4, 0.08f, false},
};

// Frames without a clip: "refill" 4 (used, an empty outline), "door" 1 (open), "platform" 0,
// "block" 0, "spike" 0, "arrow" 0, "heart" 0, "heart_empty" 0.

// The sheet called `name`, or nullptr.
constexpr const SheetSpec* findSheet(std::string_view name) {
    for (const SheetSpec& s : kSheets)
        if (s.name == name) return &s;
    return nullptr;
}

// The clip `clip` of sheet `sheet`, or nullptr.
constexpr const ClipSpec* findClip(std::string_view sheet, std::string_view clip) {
    for (const ClipSpec& c : kClips)
        if (c.sheet == sheet && c.clip == clip) return &c;
    return nullptr;
}

} // namespace ledge::render::sprites

#pragma once

#include "render/Image.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledge::render {

// Border widths of a sheet whose frames stretch by repetition: a sprite drawn larger than its frame
// keeps the borders as they are and repeats the part between them (nine-slice). Zero borders
// repeat the whole frame, as a row of spikes does.
struct Slices {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    bool operator==(const Slices&) const = default;
};

// Pictures of equal size kept side by side in one atlas image, numbered from 0 row by row.
//
// Text format (see assets/sprites/README.md): lines starting with ';' are comments and blank lines
// are skipped; "size <width> <height>" comes first, then optionally "slice <left> <right> <top>
// <bottom>", then "color <char> <RRGGBB or RRGGBBAA>" lines ('.' is always transparent), then for
// each frame "frame <number> [label]" followed by <height> rows of <width> characters.
class SpriteSheet {
  public:
    // Frames are laid out this many to an atlas row.
    static constexpr int kAtlasColumns = 8;
    static constexpr int kMaxFrameSide = 256;
    static constexpr int kMaxFrames = 1024;

    SpriteSheet() = default;
    // A sheet over an existing atlas: frames of frameWidth × frameHeight, row by row; with slices,
    // sprites larger than a frame repeat its middle.
    SpriteSheet(std::string name, Image atlas, int frameWidth, int frameHeight,
                std::optional<Slices> slices = std::nullopt);

    // Reads the text format; throws RenderError "<name>:<line>: <what is wrong>".
    static SpriteSheet parse(std::string_view text, std::string_view name);

    const std::string& name() const { return name_; }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    int frameCount() const { return frameCount_; }
    // Whether the sheet was given slice borders (a sprite larger than a frame tiles it).
    bool sliced() const { return sliced_; }
    const Slices& slices() const { return slices_; }
    const Image& atlas() const { return atlas_; }
    // The atlas rectangle of frame `index`; an empty rectangle when there is no such frame.
    Rect frame(int index) const;
    // The label written after the frame's number in the text, or "".
    std::string_view label(int index) const;

  private:
    std::string name_;
    Image atlas_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int frameCount_ = 0;
    int columns_ = 1;
    bool sliced_ = false;
    Slices slices_;
    std::vector<std::string> labels_;
};

// The sheets built into the program from assets/sprites, parsed on first use.
const std::vector<SpriteSheet>& builtinSpriteSheets();
// The built-in sheet called `name`, or nullptr.
const SpriteSheet* findBuiltinSpriteSheet(std::string_view name);

} // namespace ledge::render

/*
 * Turns sprite text into atlas images and hands out frame rectangles and labels from them. parse()
 * keeps a palette and one pixel buffer per frame while it reads, and builds the atlas only after
 * the last line, because its size depends on the number of frames. A broken rule ends in fail(),
 * which throws, so no half-read sheet is returned. The built-in sheets go through the same parser
 * once and are then shared, and lookups by name point into that shared list.
 */
#include "render/SpriteSheet.h"

#include "render/EmbeddedSprites.h"
#include "render/LineReader.h"
#include "render/RenderError.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace ledge::render {
namespace {


// Up to six words of a line, and whether there were more.
struct Words {
    // Views into the line given to split(), valid only as long as that text is.
    std::array<std::string_view, 6> word{};
    int count = 0;
    bool more = false;
};

// "frame 3 open" gives three words. A seventh word is not stored but sets `more`, so that callers
// can refuse the line.
Words split(std::string_view line) {
    Words w;
    std::size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", pos);
        // For the last word `end` is npos: substr cuts the length at the line's end, and the next
        // search from npos finds nothing, which ends the loop.
        const std::string_view word = line.substr(pos, end - pos);
        if (w.count == static_cast<int>(w.word.size())) {
            w.more = true;
            break;
        }
        w.word[static_cast<std::size_t>(w.count++)] = word;
        pos = end;
    }
    return w;
}

// The whole word has to be a number: "12px" is refused although 12 has by then been written to
// `value`, so callers go by the result. A minus sign is accepted, and the range is left to the
// caller.
bool parseInt(std::string_view word, int& value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc{} && end == word.data() + word.size();
}

// Reading into an unsigned value refuses a sign, and two hex digits reach 255 at most, so the
// narrowing loses nothing.
bool parseHexByte(std::string_view two, std::uint8_t& out) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(two.data(), two.data() + two.size(), value, 16);
    if (error != std::errc{} || end != two.data() + two.size()) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

// Six digits leave the alpha at the default of Color; eight set it from the last pair.
std::optional<Color> parseColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    Color c;
    if (!parseHexByte(hex.substr(0, 2), c.r) || !parseHexByte(hex.substr(2, 2), c.g) ||
        !parseHexByte(hex.substr(4, 2), c.b))
        return std::nullopt;
    if (hex.size() == 8 && !parseHexByte(hex.substr(6, 2), c.a)) return std::nullopt;
    return c;
}

[[noreturn]] void fail(std::string_view name, int line, const std::string& message) {
    throw RenderError(std::string(name) + ":" + std::to_string(line) + ": " + message);
}

// Both limits are inclusive. Slice borders may be 0, the frame's sides may not.
int readSide(std::string_view name, const Line& line, std::string_view word, int low, int high) {
    int value = 0;
    if (!parseInt(word, value) || value < low || value > high)
        fail(name, line.number,
             "expected a number from " + std::to_string(low) + " to " + std::to_string(high) + ", got '" +
                 std::string(word) + "'");
    return value;
}

// A frame as read, its pixels row by row from the top, held until the atlas can be sized.
struct Frame {
    std::string label;
    std::vector<Color> pixels;
};

} // namespace

SpriteSheet::SpriteSheet(std::string name, Image atlas, int frameWidth, int frameHeight,
                         std::optional<Slices> slices)
    : name_(std::move(name)), atlas_(std::move(atlas)), frameWidth_(frameWidth), frameHeight_(frameHeight),
      sliced_(slices.has_value()), slices_(slices.value_or(Slices{})) {
    // A frame size of zero or less leaves frameCount_ at 0, which avoids the division here and
    // makes frame() answer with an empty rectangle.
    if (frameWidth_ > 0 && frameHeight_ > 0) {
        columns_ = std::max(1, atlas_.width() / frameWidth_);
        frameCount_ = columns_ * (atlas_.height() / frameHeight_);
    }
    labels_.resize(static_cast<std::size_t>(frameCount_));
}

// With 8 columns of 24 by 16 frames, index 10 is column 2 of row 1, so its rectangle starts at x
// 48, y 16.
Rect SpriteSheet::frame(int index) const {
    if (index < 0 || index >= frameCount_) return {};
    return Rect{(index % columns_) * frameWidth_, (index / columns_) * frameHeight_, frameWidth_, frameHeight_};
}

// The view points into the sheet's own string, so it must not outlive the sheet.
std::string_view SpriteSheet::label(int index) const {
    if (index < 0 || index >= static_cast<int>(labels_.size())) return {};
    return labels_[static_cast<std::size_t>(index)];
}

SpriteSheet SpriteSheet::parse(std::string_view text, std::string_view name) {
    LineReader reader(text);
    std::optional<Line> line = reader.next();
    if (!line) fail(name, reader.lineNumber(), "expected 'size <width> <height>'");
    Words w = split(line->text);
    // The size has to be known first: slice borders are checked against it, and it tells how many
    // rows and characters belong to each frame.
    if (w.count != 3 || w.more || w.word[0] != "size") fail(name, line->number, "expected 'size <width> <height>'");
    const int width = readSide(name, *line, w.word[1], 1, kMaxFrameSide);
    const int height = readSide(name, *line, w.word[2], 1, kMaxFrameSide);

    Slices slices;
    bool sliced = false;
    // Indexed by character code; an empty entry is a colour not defined yet. '.' is filled in
    // beforehand and cannot be redefined.
    std::array<std::optional<Color>, 128> palette{};
    palette['.'] = kTransparent;
    std::vector<Frame> frames;

    while ((line = reader.next())) {
        w = split(line->text);
        const std::string_view keyword = w.word[0];
        if (keyword == "slice") {
            if (sliced || !frames.empty()) fail(name, line->number, "'slice' must come once, before the frames");
            if (w.count != 5 || w.more) fail(name, line->number, "expected 'slice <left> <right> <top> <bottom>'");
            slices.left = readSide(name, *line, w.word[1], 0, width);
            slices.right = readSide(name, *line, w.word[2], 0, width);
            slices.top = readSide(name, *line, w.word[3], 0, height);
            slices.bottom = readSide(name, *line, w.word[4], 0, height);
            // At least one pixel must remain between opposite borders: a width of 32 takes 8 and
            // 8, leaving 16, but not 16 and 16.
            if (slices.left + slices.right >= width || slices.top + slices.bottom >= height)
                fail(name, line->number, "slice borders leave no middle to repeat");
            sliced = true;
        } else if (keyword == "color") {
            if (!frames.empty()) fail(name, line->number, "colours must come before the frames");
            if (w.count != 3 || w.more) fail(name, line->number, "expected 'color <char> <RRGGBB>'");
            const std::string_view key = w.word[1];
            // The limit of 128 keeps the character inside the palette array.
            if (key.size() != 1 || key[0] == '.' || static_cast<unsigned char>(key[0]) >= 128)
                fail(name, line->number, "a colour is named by one character other than '.'");
            const std::optional<Color> c = parseColor(w.word[2]);
            if (!c) fail(name, line->number, "expected RRGGBB or RRGGBBAA, got '" + std::string(w.word[2]) + "'");
            if (palette[static_cast<std::size_t>(key[0])])
                fail(name, line->number, "colour '" + std::string(key) + "' is defined twice");
            palette[static_cast<std::size_t>(key[0])] = c;
        } else if (keyword == "frame") {
            int number = -1;
            if (w.count < 2 || !parseInt(w.word[1], number))
                fail(name, line->number, "expected 'frame <number> [label]'");
            // The number must equal the count of frames read so far, so a gap, a repeat or a
            // swapped pair stops here and a frame's number is also its index in `frames`.
            if (number != static_cast<int>(frames.size()))
                fail(name, line->number,
                     "frames are numbered from 0 in order: expected " + std::to_string(frames.size()) + ", got " +
                         std::string(w.word[1]));
            if (frames.size() >= static_cast<std::size_t>(kMaxFrames))
                fail(name, line->number, "more than " + std::to_string(kMaxFrames) + " frames");
            Frame frame;
            frame.label = w.count >= 3 ? std::string(w.word[2]) : std::string();
            frame.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (int row = 0; row < height; ++row) {
                // Rows are taken straight from the reader, so no keyword is recognised inside a
                // frame. If a row is missing, the following "frame" line is read as pixels.
                const std::optional<Line> pixels = reader.next();
                if (!pixels) fail(name, reader.lineNumber(), "frame " + std::to_string(number) + " ends early");
                std::string_view cells = pixels->text;
                while (!cells.empty() && (cells.back() == ' ' || cells.back() == '\t')) cells.remove_suffix(1);
                if (static_cast<int>(cells.size()) != width)
                    fail(name, pixels->number,
                         "expected " + std::to_string(width) + " pixels, got " + std::to_string(cells.size()));
                for (char ch : cells) {
                    // Through unsigned char a byte above 127 becomes a large index that the size
                    // check refuses, not a negative one.
                    const auto index = static_cast<unsigned char>(ch);
                    if (index >= palette.size() || !palette[index])
                        fail(name, pixels->number, std::string("unknown colour '") + ch + "'");
                    frame.pixels.push_back(*palette[index]);
                }
            }
            frames.push_back(std::move(frame));
        } else {
            fail(name, line->number, "unknown line '" + std::string(keyword) + "'");
        }
    }
    if (frames.empty()) fail(name, reader.lineNumber(), "no frames");

    const int count = static_cast<int>(frames.size());
    const int columns = std::min(count, kAtlasColumns);
    // Rounded up so that a part-filled last row gets its space: 25 frames in 8 columns need (25 +
    // 7) / 8 = 4 rows.
    const int rows = (count + columns - 1) / columns;
    Image atlas(columns * width, rows * height);
    for (int i = 0; i < count; ++i) {
        // The same row and column arithmetic as in frame(), which has to find the pixels again:
        // frame 24 of 8 columns goes to column 0, row 3.
        const int x0 = (i % columns) * width;
        const int y0 = (i / columns) * height;
        const std::vector<Color>& pixels = frames[static_cast<std::size_t>(i)].pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                atlas.at(x0 + x, y0 + y) = pixels[static_cast<std::size_t>(y * width + x)];
    }

    // The constructor derives its column count from the atlas width, which gives back `columns`
    // because the atlas is exactly that many frames wide.
    SpriteSheet sheet(std::string(name), std::move(atlas), width, height,
                      sliced ? std::optional<Slices>(slices) : std::nullopt);
    // A sheet whose last atlas row is not full would count the blank cells as frames.
    sheet.frameCount_ = count;
    // The constructor made one empty label per atlas cell, 32 for 25 frames in 4 rows of 8; they
    // are replaced by one per real frame.
    sheet.labels_.clear();
    for (Frame& f : frames) sheet.labels_.push_back(std::move(f.label));
    return sheet;
}

// The first call parses every embedded sheet; later calls return the same vector. If a text is
// malformed the exception reaches the caller and the next call tries again.
const std::vector<SpriteSheet>& builtinSpriteSheets() {
    static const std::vector<SpriteSheet> sheets = [] {
        std::vector<SpriteSheet> out;
        out.reserve(kEmbeddedSpriteSheetCount);
        for (std::size_t i = 0; i < kEmbeddedSpriteSheetCount; ++i) {
            const EmbeddedSpriteText& e = kEmbeddedSpriteSheets[i];
            const std::string_view text(reinterpret_cast<const char*>(e.text), e.size);
            out.push_back(SpriteSheet::parse(text, e.name));
        }
        return out;
    }();
    return sheets;
}

// The vector is never changed after it is built, so the pointer stays good until the program's
// statics are destroyed.
const SpriteSheet* findBuiltinSpriteSheet(std::string_view name) {
    for (const SpriteSheet& s : builtinSpriteSheets())
        if (s.name() == name) return &s;
    return nullptr;
}

} // namespace ledge::render

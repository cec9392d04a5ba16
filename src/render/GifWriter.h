#pragma once

#include "files/AtomicFile.h"
#include "render/Image.h"

#include <cstdint>
#include <filesystem>
#include <memory>

struct GifFileType;

namespace ledge::render {

// Writes an animated GIF that loops forever, one frame at a time.
//
// The file is written under a temporary name beside the target and renamed by finish(); when the
// writer is destroyed unfinished, or a write fails, the target is left untouched. Each frame gets
// its own palette (see indexColors). Consecutive identical frames are merged into one frame with
// the sum of their delays. The bytes depend only on the frames and delays.
class GifWriter {
  public:
    // Starts a width × height GIF; throws RenderError naming the file when it cannot be created
    // and std::invalid_argument for a size outside 1..kMaxImageSide.
    GifWriter(std::filesystem::path path, int width, int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Adds a frame shown for `delayCentiseconds` (0..65535; see GifClock for game frames).
    // Throws std::invalid_argument for a frame of the wrong size, RenderError when writing fails.
    void addFrame(const Image& frame, int delayCentiseconds);
    // Writes the end of the file and renames it into place; throws RenderError when no frame was
    // added or writing fails.
    void finish();

  private:
    void writeHeader();
    void writeFrame(const Image& frame, int delayCentiseconds);
    void check(int status, const char* what);
    void close() noexcept;

    std::filesystem::path path_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<files::AtomicFile> file_;
    GifFileType* gif_ = nullptr;
    Image pending_; // the last frame added, held back in case the next one repeats it
    int pendingDelay_ = 0;
    bool hasPending_ = false;
};

// Delays for frames that come at a fixed rate. GIF delays are whole centiseconds, so frame k
// (counting from 0) is shown from ceil(100·k / rate) cs: at 60 frames per second the delays run
// 2, 2, 1, 2, 2, 1, … and every third frame lands exactly on the game's clock. Browsers stretch
// 1 cs delays, so for web viewing record every second frame (30 per second: 4, 3, 3, …).
class GifClock {
  public:
    // Throws std::invalid_argument unless framesPerSecond is in 1..1000.
    explicit GifClock(int framesPerSecond = 60);

    // The delay in centiseconds for a GIF frame that stands for the next `frames` frames.
    int advance(int frames = 1);

  private:
    std::int64_t framesPerSecond_;
    std::int64_t frames_ = 0;
    std::int64_t centiseconds_ = 0;
};

} // namespace ledge::render

/*
 * Encodes frames through giflib into an AtomicFile and works out frame delays. addFrame holds the
 * newest frame back in pending_, so a repeat only lengthens its delay; a different frame, or
 * finish(), sends it to writeFrame. Giflib's output reaches the file through writeBytes, and
 * check() turns a failed call into a RenderError after closing everything. A null gif_ marks a
 * writer that is finished or failed and accepts no more frames. GifClock is independent of the
 * writer and supplies delays to pass to addFrame.
 */
#include "render/GifWriter.h"

#include "files/FileError.h"
#include "render/Palette.h"
#include "render/RenderError.h"

#include <gif_lib.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace ledge::render {
namespace {

// A GIF stores the delay in an unsigned 16-bit field.
constexpr int kMaxDelay = 65535;

// giflib's output callback: it must not throw, so failures are reported as a short write.
int writeBytes(GifFileType* gif, const GifByteType* data, int size) {
    // UserData is the AtomicFile pointer that the constructor passed to EGifOpen.
    auto* file = static_cast<files::AtomicFile*>(gif->UserData);
    return file->write(data, static_cast<std::size_t>(size)) ? size : 0;
}

std::string errorText(int error) {
    const char* text = GifErrorString(error);
    // GifErrorString returns null for codes it does not know.
    return text != nullptr ? text : "unknown giflib error " + std::to_string(error);
}

struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// GifMakeMapObject copies the colours, so the local vector may go away afterwards. It returns null
// when the count is not a power of two, which makes that a requirement on the palette. Alpha is
// dropped.
std::unique_ptr<ColorMapObject, ColorMapDeleter> makeColorMap(const std::vector<Color>& palette) {
    std::vector<GifColorType> colors;
    colors.reserve(palette.size());
    for (const Color c : palette)
        colors.push_back(GifColorType{c.r, c.g, c.b});
    return std::unique_ptr<ColorMapObject, ColorMapDeleter>(
        GifMakeMapObject(static_cast<int>(colors.size()), colors.data()));
}

} // namespace

GifWriter::GifWriter(std::filesystem::path path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {
    // Checked before the file is opened, so a bad size leaves the disk untouched.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        throw std::invalid_argument(path_.string() + ": GIF size " + std::to_string(width) + " x " +
                                    std::to_string(height) + " is outside 1.." +
                                    std::to_string(kMaxImageSide));
    }
    try {
        file_ = std::make_unique<files::AtomicFile>(path_);
    } catch (const files::FileError& e) {
        throw RenderError(e.what());
    }
    int error = 0;
    gif_ = EGifOpen(file_.get(), writeBytes, &error);
    if (gif_ == nullptr) throw RenderError(path_.string() + ": cannot start GIF: " + errorText(error));
    // If this throws, the destructor does not run; check() has already closed the giflib handle by
    // then.
    writeHeader();
}

// Without a successful finish() the held-back frame is dropped and the file is not committed.
// After finish() there is nothing left to close.
GifWriter::~GifWriter() {
    close();
}

void GifWriter::addFrame(const Image& frame, int delayCentiseconds) {
    if (frame.width() != width_ || frame.height() != height_) {
        throw std::invalid_argument(path_.string() + ": frame is " + std::to_string(frame.width()) + " x " +
                                    std::to_string(frame.height()) + ", the GIF is " +
                                    std::to_string(width_) + " x " + std::to_string(height_));
    }
    if (delayCentiseconds < 0 || delayCentiseconds > kMaxDelay) {
        throw std::invalid_argument(path_.string() + ": GIF delay " + std::to_string(delayCentiseconds) +
                                    " cs is outside 0.." + std::to_string(kMaxDelay));
    }
    if (gif_ == nullptr) throw RenderError(path_.string() + ": GIF already finished or failed");

    // Merging stops where the sum would no longer fit: 65000 + 600 exceeds 65535, so the repeat
    // becomes a frame of its own.
    if (hasPending_ && frame == pending_ && pendingDelay_ + delayCentiseconds <= kMaxDelay) {
        pendingDelay_ += delayCentiseconds;
        return;
    }
    if (hasPending_) writeFrame(pending_, pendingDelay_);
    pending_ = frame;
    pendingDelay_ = delayCentiseconds;
    hasPending_ = true;
}

void GifWriter::finish() {
    if (gif_ == nullptr) throw RenderError(path_.string() + ": GIF already finished or failed");
    if (!hasPending_) {
        close();
        throw RenderError(path_.string() + ": a GIF needs at least one frame");
    }
    writeFrame(pending_, pendingDelay_);
    hasPending_ = false;

    int error = 0;
    const int status = EGifCloseFile(gif_, &error);
    // Cleared before the status is examined, so that close() cannot close the same handle twice.
    gif_ = nullptr;
    if (status != GIF_OK) {
        close();
        throw RenderError(path_.string() + ": cannot finish GIF: " + errorText(error));
    }
    try {
        // The commit must follow EGifCloseFile, which writes the GIF's trailer byte.
        file_->commit();
    } catch (const files::FileError& e) {
        file_.reset();
        throw RenderError(e.what());
    }
    file_.reset();
}

void GifWriter::writeHeader() {
    // Extensions need GIF89a, and the version has to be set before the screen descriptor call
    // writes the file header.
    EGifSetGifVersion(gif_, true);
    check(EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr), "screen descriptor");

    // The NETSCAPE2.0 block with a loop count of 0: play forever.
    static constexpr std::array<GifByteType, 11> kApplication{'N', 'E', 'T', 'S', 'C', 'A',
                                                              'P', 'E', '2', '.', '0'};
    // The first byte is the sub-block id; the other two are the loop count, low byte first.
    static constexpr std::array<GifByteType, 3> kLoopForever{1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop extension");
    check(EGifPutExtensionBlock(gif_, static_cast<int>(kApplication.size()), kApplication.data()),
          "loop extension");
    check(EGifPutExtensionBlock(gif_, static_cast<int>(kLoopForever.size()), kLoopForever.data()),
          "loop extension");
    check(EGifPutExtensionTrailer(gif_), "loop extension");
}

void GifWriter::writeFrame(const Image& frame, int delayCentiseconds) {
    GraphicsControlBlock control{};
    // Each frame is opaque and covers the whole screen, so nothing has to be erased before the
    // next one.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> controlBytes{};
    const std::size_t controlSize = EGifGCBToExtension(&control, controlBytes.data());
    // A graphics control extension applies to the image that follows it, so it goes before the
    // image descriptor.
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlSize), controlBytes.data()),
          "frame delay");

    IndexedImage indexed = indexColors(frame);
    const auto colorMap = makeColorMap(indexed.palette);
    if (!colorMap) throw RenderError(path_.string() + ": cannot build a GIF palette");
    check(EGifPutImageDesc(gif_, 0, 0, width_, height_, false, colorMap.get()), "image descriptor");
    for (int y = 0; y < height_; ++y) {
        // The indices lie row by row without padding: at width 320, row 2 starts at index 640.
        check(EGifPutLine(gif_, indexed.indices.data() + static_cast<std::size_t>(y) * width_, width_),
              "pixels");
    }
}

void GifWriter::check(int status, const char* what) {
    if (status == GIF_OK) return;
    // Both the error code and the file's failure text must be read before close() releases their
    // owners.
    const int error = gif_ != nullptr ? gif_->Error : 0;
    // A failed write of the file says why (a full disk), not giflib's "failed to write".
    const std::string why = file_ && !file_->failure().empty() ? file_->failure() : errorText(error);
    close();
    throw RenderError(path_.string() + ": cannot write GIF " + what + ": " + why);
}

void GifWriter::close() noexcept {
    if (gif_ != nullptr) {
        int ignored = 0;
        // Closing still writes through writeBytes into file_, so file_ may only be reset
        // afterwards.
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
    }
    file_.reset(); // an uncommitted file removes its temporary
}

GifClock::GifClock(int framesPerSecond) : framesPerSecond_(framesPerSecond) {
    if (framesPerSecond < 1 || framesPerSecond > 1000) {
        throw std::invalid_argument("GIF clock rate " + std::to_string(framesPerSecond) +
                                    " is outside 1..1000");
    }
}

// Each delay is the difference between two rounded-up absolute times, so rounding errors never add
// up. At 60 per second, steps of 2 frames end at 4, 7 and 10 cs, giving 4, 3, 3. The result can be
// 0: at 1000 per second the first frame gets 1 cs and the next nine get 0.
int GifClock::advance(int frames) {
    if (frames < 0)
        throw std::invalid_argument("GIF clock cannot go back " + std::to_string(-frames) + " frames");
    auto shownFrom = [&](std::int64_t frame) {
        return (frame * 100 + framesPerSecond_ - 1) / framesPerSecond_;
    };
    frames_ += frames;
    const std::int64_t end = shownFrom(frames_);
    const auto delay = static_cast<int>(end - centiseconds_);
    centiseconds_ = end;
    return delay;
}

} // namespace ledge::render

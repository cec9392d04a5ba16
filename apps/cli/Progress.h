#pragma once
// A one-line progress bar on stderr for long runs, shown only when stderr is a terminal.
#include <cstdint>

namespace ledge::cli {

class Progress {
  public:
    // Runs shorter than this many frames show no bar.
    static constexpr std::int64_t kMinFrames = 600;

    explicit Progress(std::int64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Called after each frame with the number of frames done; redraws at most a hundred times.
    void update(std::int64_t done);
    // Erases the bar.
    void finish();

  private:
    void draw(std::int64_t done);

    std::int64_t total_;
    std::int64_t step_ = 1;
    std::int64_t next_ = 0;
    bool shown_ = false;
};

} // namespace ledge::cli

#pragma once
// Where two traces part: frame by frame (line by line), field by field. Lines that are the same
// bytes are equal; others are read as JSON and compared leaf by leaf, so every differing field is
// named by its path (`x`, `enemies[2].state`, `log[0]`).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledge::host {

// A line that is not a JSON object (the message says which side and which line).
class TraceFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One field that differs: its path and its JSON text on each side ("" where a side lacks it).
struct FieldDifference {
    std::string path;
    std::string a;
    std::string b;
};

// The leaves of one trace line in the line's order: path and JSON text. Empty arrays and objects
// are leaves too. Throws TraceFormatError (naming `where`) when the line is not a JSON object.
std::vector<std::pair<std::string, std::string>> traceLeaves(std::string_view line, const std::string& where);

// Every field that differs between two trace lines: the fields of `a` in its order, then those
// only `b` has.
std::vector<FieldDifference> compareTraceLines(std::string_view a, std::string_view b, const std::string& whereA,
                                               const std::string& whereB);

// Compares two traces fed a frame at a time and keeps what a report needs: the first frame that
// differs with its fields and the frames just before it, and (when asked) every run of differing
// frames.
class TraceDiff {
  public:
    // Frames that differ in an unbroken run, with the fields that differ anywhere in it.
    struct Range {
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::vector<std::string> fields;
        bool oneSided = false; // frames that only one side has (path "(whole frame)")
    };

    // `nameA`/`nameB` name the sides in messages and reports; `context` frames before the first
    // difference are kept for the report.
    TraceDiff(std::string nameA, std::string nameB, std::size_t context = 3);

    // Feeds the next frame of each side; a null pointer is a side that has ended. Returns true when
    // the frame differs. Throws TraceFormatError for a line that is not a JSON object.
    bool add(const std::string* a, const std::string* b);

    bool differs() const { return firstFrame_ >= 0; }
    std::int64_t framesCompared() const { return frames_; }
    std::int64_t firstDifferentFrame() const { return firstFrame_; }
    const std::vector<FieldDifference>& firstDifferences() const { return first_; }
    // Called with each run of differing frames once it has ended (the last one by finish()), so a
    // long trace never holds its runs in memory.
    void onRange(std::function<void(const Range&)> sink) { rangeSink_ = std::move(sink); }
    // Ends the comparison: hands over the run still open.
    void finish();

    // The report of the first difference: the frame, each differing field on both sides, and the
    // values of those fields in the frames before it (the same on both sides).
    std::string firstReport() const;
    // The line of one run of differing frames ("frames 120-135: x, y").
    static std::string rangeLine(const Range& range);

  private:
    void recordFirst(std::vector<FieldDifference> fields, bool aEnded, bool bEnded);
    void extendRanges(const std::vector<FieldDifference>& fields);

    std::string nameA_;
    std::string nameB_;
    std::size_t context_;
    std::int64_t frames_ = 0;
    std::int64_t firstFrame_ = -1;
    std::vector<FieldDifference> first_;
    std::string endNote_; // which side ended first, when one did
    // The last `context_` lines of side a (equal on both sides until the first difference), as a
    // ring whose strings keep their capacity.
    std::vector<std::string> recent_;
    std::size_t recentCount_ = 0;
    std::vector<std::string> before_; // the lines before the first difference, oldest first
    Range open_;
    bool rangeOpen_ = false;
    std::function<void(const Range&)> rangeSink_;
};

} // namespace ledge::host

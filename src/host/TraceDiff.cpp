// Lines are compared as bytes first: equal traces cost a memcmp a frame (plus a validity check).
// Only a line that differs is taken apart into its leaves, and only then are paths built.
#include "host/TraceDiff.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ledge::host {
namespace {

using Json = nlohmann::ordered_json;

// The path of a frame that only one side has.
constexpr const char* kWholeFrame = "(whole frame)";

// Deeper than any trace; bounds the recursion over hostile lines.
constexpr int kMaxDepth = 32;

// The deepest nesting of arrays and objects, outside strings.
int nestingDepth(std::string_view line) {
    // Tracks strings so that brackets inside them don't count: {"enemies":[{"x":80}]} gives 3. A
    // stray closing bracket can pull the count down, but such a line isn't valid JSON and
    // parseLine rejects it when it parses.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : line) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Depth is checked before the parse, so collectLeaves, which makes one nested call per level, only
// meets lines of at most kMaxDepth levels. A line exactly 32 deep passes and one 33 deep throws.
Json parseLine(std::string_view line, const std::string& where) {
    if (nestingDepth(line) > kMaxDepth)
        throw TraceFormatError(where + ": nested more than " + std::to_string(kMaxDepth) + " deep");
    // The last argument turns parser exceptions off; a bad line comes back as a discarded value,
    // and the error raised for it can then name the side and line.
    Json value = Json::parse(line.begin(), line.end(), nullptr, false);
    if (value.is_discarded()) throw TraceFormatError(where + ": not valid JSON");
    if (!value.is_object()) throw TraceFormatError(where + ": not a JSON object");
    return value;
}

void collectLeaves(const Json& value, const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
    if (value.is_object() && !value.empty()) {
        for (const auto& [key, member] : value.items())
            collectLeaves(member, path.empty() ? key : path + "." + key, out);
    } else if (value.is_array() && !value.empty()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collectLeaves(value[i], path + "[" + std::to_string(i) + "]", out);
    } else {
        out.emplace_back(path, value.dump());
    }
}

// An empty text can only mean a missing field here, because an empty JSON string is dumped as two
// quote characters.
std::string shown(const std::string& text) { return text.empty() ? std::string("(none)") : text; }

// Pads `text` to `width` columns.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

} // namespace

// An empty object at the top gives one leaf whose path is empty.
std::vector<std::pair<std::string, std::string>> traceLeaves(std::string_view line, const std::string& where) {
    std::vector<std::pair<std::string, std::string>> leaves;
    collectLeaves(parseLine(line, where), "", leaves);
    return leaves;
}

std::vector<FieldDifference> compareTraceLines(std::string_view a, std::string_view b, const std::string& whereA,
                                               const std::string& whereB) {
    const auto leavesA = traceLeaves(a, whereA);
    const auto leavesB = traceLeaves(b, whereB);
    // Holds pointers into leavesB, which must therefore stay unchanged until the comparison is
    // done.
    std::unordered_map<std::string, const std::string*> inB;
    for (const auto& [path, text] : leavesB) inB.emplace(path, &text);

    // Fields are matched by path and re-dumped text, so key order, spacing and number spelling
    // (1e0 against 1.0) make no difference, while 1 and 1.0 do differ. The result can be empty
    // even though the bytes were not equal.
    std::vector<FieldDifference> out;
    std::unordered_set<std::string> inA;
    for (const auto& [path, text] : leavesA) {
        inA.insert(path);
        const auto found = inB.find(path);
        if (found == inB.end()) out.push_back({path, text, ""});
        else if (*found->second != text) out.push_back({path, text, *found->second});
    }
    for (const auto& [path, text] : leavesB)
        if (!inA.count(path)) out.push_back({path, "", text});
    return out;
}

TraceDiff::TraceDiff(std::string nameA, std::string nameB, std::size_t context)
    : nameA_(std::move(nameA)), nameB_(std::move(nameB)), context_(context), recent_(context) {}

bool TraceDiff::add(const std::string* a, const std::string* b) {
    // Frames count from 0 and lines from 1, so frame 0 is reported as ":1". The counter moves on
    // before anything is checked; recordFirst and extendRanges rely on that and use frames_ - 1.
    const std::int64_t frame = frames_++;
    const std::string line = ":" + std::to_string(frame + 1);
    std::vector<FieldDifference> fields;
    bool differ = false;
    if (a && b) {
        if (*a == *b) {
            parseLine(*a, nameA_ + line); // equal bytes still have to be a trace
        } else {
            fields = compareTraceLines(*a, *b, nameA_ + line, nameB_ + line);
            // Lines that differ in bytes but not in any field count as the same frame.
            differ = !fields.empty();
        }
    } else if (a || b) {
        differ = true;
        fields.push_back({kWholeFrame, a ? "present" : "", b ? "present" : ""});
    }
    if (differ) {
        // Must come before extendRanges only in the sense that it runs once: firstFrame_ is set
        // here and later differences leave the first report alone.
        if (firstFrame_ < 0) recordFirst(fields, a == nullptr, b == nullptr);
        extendRanges(fields);
    } else if (firstFrame_ < 0 && context_ > 0 && a) {
        // Each frame goes into slot frame % context_, overwriting the one context_ frames older.
        // The test for context_ > 0 keeps the modulo from dividing by zero, and filling stops at
        // the first difference.
        recent_[static_cast<std::size_t>(frame) % context_] = *a;
        recentCount_ = std::min(recentCount_ + 1, context_);
    }
    return differ;
}

// The end note is set only if the first difference is a side running out. A first differing frame
// of 100 means frames 0 to 99 were present, hence "ends after 100 frames".
void TraceDiff::recordFirst(std::vector<FieldDifference> fields, bool aEnded, bool bEnded) {
    firstFrame_ = frames_ - 1;
    first_ = std::move(fields);
    if (aEnded) endNote_ = nameA_ + " ends after " + std::to_string(firstFrame_) + " frames; " + nameB_ + " goes on";
    if (bEnded) endNote_ = nameB_ + " ends after " + std::to_string(firstFrame_) + " frames; " + nameA_ + " goes on";
    for (std::size_t i = 0; i < recentCount_; ++i) {
        // Walks the ring oldest first. With a context of 3 and a first difference at frame 7, this
        // takes frames 4, 5 and 6 from slots 1, 2 and 0; at frame 2 only frames 0 and 1 exist.
        const std::int64_t frame = firstFrame_ - static_cast<std::int64_t>(recentCount_ - i);
        before_.push_back(recent_[static_cast<std::size_t>(frame) % context_]);
    }
}

void TraceDiff::extendRanges(const std::vector<FieldDifference>& fields) {
    const std::int64_t frame = frames_ - 1;
    const bool oneSided = fields.size() == 1 && fields.front().path == kWholeFrame;
    // A run breaks where frames stop differing, and where one side ends.
    if (rangeOpen_ && (open_.last != frame - 1 || open_.oneSided != oneSided)) finish();
    // If frames 5 and 6 differ, 7 is the same and 8 differs, the run 5-6 is handed over at frame 8
    // and a new one starts here.
    if (!rangeOpen_) {
        open_ = Range{frame, frame, {}, oneSided};
        rangeOpen_ = true;
    }
    open_.last = frame;
    for (const FieldDifference& f : fields)
        if (std::find(open_.fields.begin(), open_.fields.end(), f.path) == open_.fields.end())
            open_.fields.push_back(f.path);
}

void TraceDiff::finish() {
    // Does nothing without an open run, so a second call does not report the same run again.
    if (!rangeOpen_) return;
    rangeOpen_ = false;
    if (rangeSink_) rangeSink_(open_);
}

std::string TraceDiff::firstReport() const {
    if (firstFrame_ < 0) return "the traces are the same over " + std::to_string(frames_) + " frames\n";
    std::string out = "first difference at frame " + std::to_string(firstFrame_) + "\n";
    // With one side over there are no fields to tabulate, so the note replaces the table.
    if (!endNote_.empty()) return out + "  " + endNote_ + "\n";

    // Starts at the length of the heading "field", so the column fits it even when every path is
    // shorter.
    std::size_t width = 5;
    for (const FieldDifference& f : first_) width = std::max(width, f.path.size());
    std::size_t widthA = nameA_.size();
    for (const FieldDifference& f : first_) widthA = std::max(widthA, shown(f.a).size());
    out += "  " + padded("field", width) + "  " + padded(nameA_, widthA) + "  " + nameB_ + "\n";
    for (const FieldDifference& f : first_)
        out += "  " + padded(f.path, width) + "  " + padded(shown(f.a), widthA) + "  " + shown(f.b) + "\n";

    if (before_.empty()) return out;
    out += "the frames before (the same on both sides):\n";
    const std::int64_t firstBefore = firstFrame_ - static_cast<std::int64_t>(before_.size());
    for (std::size_t i = 0; i < before_.size(); ++i) {
        std::unordered_map<std::string, std::string> leaves;
        // The stored lines already passed parseLine in add, so reading them again here meets valid
        // trace lines.
        for (auto& [path, text] : traceLeaves(before_[i], nameA_)) leaves.emplace(path, text);
        out += "  frame " + std::to_string(firstBefore + static_cast<std::int64_t>(i)) + ":";
        for (const FieldDifference& f : first_) {
            const auto found = leaves.find(f.path);
            out += " " + f.path + " " + (found == leaves.end() ? std::string("(none)") : found->second);
        }
        out += "\n";
    }
    return out;
}

std::string TraceDiff::rangeLine(const Range& r) {
    constexpr std::size_t kFieldsShown = 8;
    std::string out = r.first == r.last ? "frame " + std::to_string(r.first)
                                        : "frames " + std::to_string(r.first) + "-" + std::to_string(r.last);
    out += ":";
    // Ten fields print as the first eight followed by "and 2 more".
    for (std::size_t i = 0; i < r.fields.size() && i < kFieldsShown; ++i) out += (i == 0 ? " " : ", ") + r.fields[i];
    if (r.fields.size() > kFieldsShown) out += " and " + std::to_string(r.fields.size() - kFieldsShown) + " more";
    return out + "\n";
}

} // namespace ledge::host

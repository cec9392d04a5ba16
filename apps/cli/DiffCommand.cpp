// `ledge diff A B`: where two traces part. Both files are read a line at a time, so traces of any
// length compare in constant memory.
#include "CliError.h"
#include "Command.h"

#include "host/TraceDiff.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace ledge::cli {
namespace {

// Longer than any trace line a level can give; a longer one is not a trace.
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

struct DiffOptions {
    std::string a;
    std::string b;
    bool all = false;
    std::size_t context = 3;
};

// A trace file read a line at a time.
class TraceFile {
  public:
    explicit TraceFile(const std::string& path) : path_(path), in_(path, std::ios::binary) {
        if (std::filesystem::is_directory(path)) throw CliError(path + ": is a folder, not a trace", kExitUsage);
        if (!in_) throw CliError("cannot read " + path + ": " + std::strerror(errno), kExitUsage);
    }

    // The next line without its '\n', or nullptr at the end.
    const std::string* next() {
        if (!std::getline(in_, line_)) {
            if (in_.bad()) throw CliError("cannot read " + path_ + ": " + std::strerror(errno), kExitUsage);
            return nullptr;
        }
        ++lineNumber_;
        if (line_.size() > kMaxLineBytes)
            throw CliError(path_ + ":" + std::to_string(lineNumber_) + ": a line longer than 16 MiB is not a trace",
                           kExitUsage);
        return &line_;
    }

  private:
    std::string path_;
    std::ifstream in_;
    std::string line_;
    std::int64_t lineNumber_ = 0;
};

int diffTraces(const DiffOptions& o) {
    TraceFile a(o.a);
    TraceFile b(o.b);
    host::TraceDiff diff(o.a, o.b, o.context);
    if (o.all) diff.onRange([](const host::TraceDiff::Range& r) { std::cout << host::TraceDiff::rangeLine(r); });
    try {
        for (;;) {
            const std::string* lineA = a.next();
            const std::string* lineB = b.next();
            if (!lineA && !lineB) break;
            if (diff.add(lineA, lineB) && !o.all) break;
        }
    } catch (const host::TraceFormatError& e) {
        throw CliError(e.what(), kExitUsage);
    }
    diff.finish();
    if (o.all && diff.differs()) std::cout << "\n";
    std::cout << diff.firstReport();
    return diff.differs() ? kExitFailure : 0;
}

} // namespace

Command addDiffCommand(CLI::App& parent) {
    auto o = std::make_shared<DiffOptions>();
    CLI::App* app = parent.add_subcommand(
        "diff", "Compare two traces and show the first frame where they differ, field by field. "
                "Exit status: 0 the same, 1 different, 2 a file that cannot be read or is not a trace.");
    app->add_option("A", o->a, "the first trace (JSON Lines, as `ledge run --trace` writes)")->required();
    app->add_option("B", o->b, "the second trace")->required();
    app->add_flag("--all", o->all, "list every run of differing frames before the report of the first");
    app->add_option("--context", o->context, "frames shown before the first difference")
        ->check(CLI::Range(std::size_t{0}, std::size_t{100}))
        ->default_val(3);
    return Command{app, [o] { return diffTraces(*o); }};
}

} // namespace ledge::cli

// `ledge run [LEVEL]`: plays a level headless from an input script, frame by frame at 60 frames
// per second, and writes what was asked for: a trace (one JSON line per frame), a GIF of the whole
// run, a PNG of one frame. Ends with a one-screen summary on stdout.
//
// Order of work, so that bad input fails fast and nothing is written on failure: check the output
// paths (see files/OutputFiles.h), read the script, load the level, check the outputs against every file
// it reads, create the outputs under temporary names, run, then rename the outputs into place. A
// write that fails during the run ends it at once with the reason.
#include "CliError.h"
#include "Command.h"
#include "LevelArgument.h"
#include "MenuPicture.h"
#include "Progress.h"
#include "WholeNumber.h"

#include "content/FieldRegistry.h"
#include "content/TiledFiles.h"
#include "files/AtomicFile.h"
#include "files/OutputFiles.h"
#include "host/InputScript.h"
#include "host/ScriptActions.h"
#include "host/Session.h"
#include "host/TraceDiff.h"
#include "host/Trace.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "render/GifWriter.h"
#include "render/MappedBlit.h"
#include "render/Png.h"
#include "render/SceneRenderer.h"

#include <CLI/CLI.hpp>

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace ledge::cli {

using files::isStdout;
using files::OutputFiles;
namespace {

// Frames played when neither --frames nor a script says how many: ten seconds.
constexpr std::int64_t kDefaultFrames = 600;
constexpr int kMaxScale = 16;
// Log lines listed in the summary (the most recent ones).
constexpr std::size_t kSummaryLogLines = 8;

struct RunOptions {
    std::string level;
    std::string input;
    bool inputGiven = false; // --input "" is an error, not "no script"
    bool traceGiven = false;
    bool gifGiven = false;
    bool pngGiven = false;
    std::int64_t frames = 0; // 0: the script's length
    std::uint64_t seed = 1;
    std::string gif;
    std::string png;
    std::int64_t at = -1; // -1: the last frame
    std::string trace;
    bool tracePickups = false;
    std::string traceFields; // "all" or component types, comma-separated
    int scale = 1;
    bool debug = false;
    std::string root; // see `ledge check --root`
    MenuPictureOptions menu; // --menu: a menu screen over the PNG
    std::string compare;     // a reference trace: stop at the first frame that differs from it
};

// The reference trace of --compare, read a line per frame beside the run.
class TraceComparison {
  public:
    TraceComparison(const std::string& path, Scene& scene, host::TraceOptions options)
        : in_(path, std::ios::binary), writer_(scene, options), diff_("this run", path) {
        if (!in_) throw CliError("cannot read " + path + ": " + std::strerror(errno));
    }

    // Compares the frame just stepped; true when it differs from the reference's.
    bool frame() {
        line_.clear();
        writer_.appendFrame(line_);
        if (!line_.empty() && line_.back() == '\n') line_.pop_back();
        const bool more = static_cast<bool>(std::getline(in_, reference_));
        // A malformed reference line throws; main reports it with the failure status.
        return diff_.add(&line_, more ? &reference_ : nullptr);
    }
    const host::TraceDiff& diff() const { return diff_; }

  private:
    std::ifstream in_;
    host::TraceWriter writer_;
    host::TraceDiff diff_;
    std::string line_;
    std::string reference_;
};

// The trace, filled a line per frame: a file renamed into place at the end, or stdout ("-").
class TraceOutput {
  public:
    TraceOutput(const std::string& path, Scene& scene, std::int64_t frames, host::TraceOptions options)
        : writer_(scene, options), path_(path), frames_(frames) {
        if (!isStdout(path)) file_.emplace(path);
        buffer_.reserve(kFlushBytes);
    }

    void frame() {
        const std::size_t before = buffer_.size();
        writer_.appendFrame(buffer_);
        bytes_ += buffer_.size() - before;
        if (++written_ == kEstimateAfterFrames) warnWhenTheDiskIsTooSmall();
        if (buffer_.size() >= kFlushBytes) flush();
    }
    // Writes what is left; commit() then puts the file in place.
    void finish() {
        flush();
        if (!file_ && std::fflush(stdout) != 0) failOnStdout();
    }
    void commit() {
        if (file_) file_->commit();
    }

  private:
    static constexpr std::size_t kFlushBytes = 1u << 20;
    static constexpr std::int64_t kEstimateAfterFrames = 60;

    void flush() {
        if (file_) file_->append(buffer_); // throws at once, with the reason
        else if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) failOnStdout();
        buffer_.clear();
    }
    [[noreturn]] static void failOnStdout() {
        throw CliError(std::string("--trace -: cannot write to stdout: ") + std::strerror(errno));
    }
    // A trace that would need far more than the free space says so before the disk fills up.
    void warnWhenTheDiskIsTooSmall() const {
        if (!file_) return;
        struct statvfs disk {};
        const std::filesystem::path folder = std::filesystem::absolute(path_).parent_path();
        if (::statvfs(folder.c_str(), &disk) != 0) return;
        const double free = static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
        const double expected = static_cast<double>(bytes_) / static_cast<double>(written_) * static_cast<double>(frames_);
        if (expected > 2.0 * free)
            std::fprintf(stderr, "ledge run: warning: the trace will take about %.0f MB and %s has %.0f MB free\n",
                         expected / 1e6, folder.c_str(), free / 1e6);
    }

    host::TraceWriter writer_;
    std::string path_;
    std::int64_t frames_;
    std::optional<files::AtomicFile> file_;
    std::string buffer_;
    std::int64_t written_ = 0;
    std::size_t bytes_ = 0;
};

// Frames upscaled by a whole factor into a buffer that is reused.
class Upscaler {
  public:
    explicit Upscaler(int factor)
        : factor_(factor), out_(render::kViewWidth * factor, render::kViewHeight * factor) {}

    const render::Image& apply(const render::Framebuffer& frame) {
        if (factor_ == 1) return frame;
        render::blitMapped(out_, frame, frame.bounds(), out_.bounds(), render::Orientation{});
        return out_;
    }

  private:
    int factor_;
    render::Image out_;
};

struct Summary {
    std::int64_t frames = 0;
    std::string finalState = "no player";
    Vec2 finalPosition;
    int deaths = 0;
    int checkpoints = 0;
    int doors = 0;
};

// On stdout, or on stderr when the trace goes to stdout.
void printSummary(const RunOptions& o, const content::Level& level, const Summary& s, Scene& scene) {
    std::FILE* out = isStdout(o.trace) ? stderr : stdout;
    std::fprintf(out, "level        %s\n", level.name.c_str());
    std::fprintf(out, "frames       %lld (%.2f s), seed %llu\n", static_cast<long long>(s.frames),
                 static_cast<double>(s.frames) / 60.0, static_cast<unsigned long long>(o.seed));
    std::fprintf(out, "final state  %s at (%g, %g)\n", s.finalState.c_str(), static_cast<double>(s.finalPosition.x),
                 static_cast<double>(s.finalPosition.y));
    std::fprintf(out, "deaths       %d\n", s.deaths);
    std::fprintf(out, "checkpoints  %d\n", s.checkpoints);
    std::fprintf(out, "doors        %d\n", s.doors);
    const auto& lines = scene.log().lines();
    std::fprintf(out, "log          %zu line%s\n", lines.size(), lines.size() == 1 ? "" : "s");
    const std::size_t first = lines.size() > kSummaryLogLines ? lines.size() - kSummaryLogLines : 0;
    if (first > 0) std::fprintf(out, "  ... %zu earlier\n", first);
    for (std::size_t i = first; i < lines.size(); ++i)
        std::fprintf(out, "  %6llu  %s\n", static_cast<unsigned long long>(lines[i].frame), lines[i].text.c_str());
    if (o.traceGiven) std::fprintf(out, "trace        %s\n", isStdout(o.trace) ? "stdout" : o.trace.c_str());
    if (o.gifGiven) std::fprintf(out, "gif          %s\n", o.gif.c_str());
    if (o.pngGiven) std::fprintf(out, "png          %s (frame %lld)\n", o.png.c_str(), static_cast<long long>(o.at));
}

// --trace-pickups and --trace-fields; a component type the registry does not know is a usage error.
host::TraceOptions traceOptionsOf(const RunOptions& o) {
    host::TraceOptions options;
    options.pickups = o.tracePickups;
    if (o.traceFields == "all") {
        options.allFields = true;
        return options;
    }
    std::string_view rest = o.traceFields;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string type(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (type.empty()) continue;
        if (!content::findComponentDef(type))
            throw CliError("--trace-fields: no component is called " + content::inQuotes(type) +
                               " (give 'all' or component types such as Player,Health)",
                           kExitUsage);
        options.componentTypes.push_back(type);
    }
    return options;
}

int runLevel(RunOptions o) {
    if (o.inputGiven && o.input.empty()) throw CliError("--input: needs a file name (got an empty one)", kExitUsage);
    // Outputs must not land on the inputs named on the command line, nor on each other.
    OutputFiles outputs;
    std::error_code error;
    if (!o.level.empty() && std::filesystem::exists(o.level, error)) outputs.addInput(o.level);
    outputs.addInput(o.input);
    outputs.addInput(o.menu.progress);
    outputs.addInput(o.compare);
    if (o.traceGiven) outputs.claim("--trace", o.trace, true);
    if (o.gifGiven) outputs.claim("--gif", o.gif);
    if (o.pngGiven) outputs.claim("--png", o.png);

    host::InputScript script = o.inputGiven ? host::loadInputScript(o.input) : host::InputScript{};
    content::Level level = openLevel(o.level, o.seed, o.root);
    // A map with warnings plays; they are said once, apart from the summary.
    for (const std::string& warning : level.warnings) std::fprintf(stderr, "ledge run: %s\n", warning.c_str());
    if (!level.scene) throw CliError(level.name + ": the level has no scene");
    for (const std::filesystem::path& p : levelInputFiles(level)) outputs.addInput(p);
    outputs.recheck();
    if (!o.inputGiven) script = demoScriptFor(o.level);
    // The script's calls and sets must name what the level has, before anything runs.
    host::ScriptActions actions(level);
    actions.bind(script, o.inputGiven ? o.input : std::string("the demo script"));

    const std::int64_t frames = o.frames > 0 ? o.frames : (script.frameCount() > 0 ? script.frameCount() : kDefaultFrames);
    if (o.pngGiven) {
        if (o.at < 0) o.at = frames - 1;
        if (o.at >= frames)
            throw CliError("--at " + std::to_string(o.at) + " is past the last frame of the run (" +
                               std::to_string(frames - 1) + ")",
                           kExitUsage);
    }

    Scene& scene = *level.scene;
    const host::TraceOptions traceOptions = traceOptionsOf(o);
    std::optional<TraceOutput> trace;
    std::optional<render::GifWriter> gif;
    if (o.traceGiven) trace.emplace(o.trace, scene, frames, traceOptions);
    if (o.gifGiven) gif.emplace(o.gif, render::kViewWidth * o.scale, render::kViewHeight * o.scale);

    std::unique_ptr<render::SceneRenderer> renderer;
    if (gif || o.pngGiven) renderer = std::make_unique<render::SceneRenderer>(level);
    render::Framebuffer frame(render::kViewWidth, render::kViewHeight);
    Upscaler upscaler(o.scale);
    render::GifClock clock(60);
    render::Image picture;
    render::Framebuffer menuFrame; // the PNG's frame before scaling, for --menu
    const render::SceneRenderOptions renderOptions{o.debug};

    std::optional<TraceComparison> comparison;
    if (!o.compare.empty()) comparison.emplace(o.compare, scene, traceOptions);

    host::Session session(scene, script);
    session.onScriptEvent([&actions](const host::ScriptEvent& e) { actions.apply(e); });
    Progress progress(frames);
    for (std::int64_t i = 0; i < frames; ++i) {
        session.step();
        if (trace) trace->frame();
        // At the first frame that differs from the reference the run stops, and that frame is
        // the PNG's, drawn with the debug layer.
        const bool parted = comparison && comparison->frame();
        if (parted) o.at = i;
        const bool wantPng = o.pngGiven && i == o.at;
        if (gif || wantPng) {
            renderer->render(frame, parted ? render::SceneRenderOptions{true} : renderOptions);
            const render::Image& out = upscaler.apply(frame);
            if (gif) gif->addFrame(out, clock.advance());
            if (wantPng) picture = out;
            if (wantPng) menuFrame = frame;
        }
        progress.update(i + 1);
        if (parted) break;
    }
    progress.finish();

    // The trace's last bytes are written before any file is put in place, so that a full disk
    // leaves none of the outputs changed.
    if (trace) trace->finish();
    if (gif) gif->finish();
    if (o.pngGiven && !o.menu.screen.empty()) {
        o.menu.frames = session.frame();
        o.menu.deaths = session.deaths();
        drawMenuPicture(menuFrame, o.menu);
        picture = upscaler.apply(menuFrame);
    }
    if (o.pngGiven) render::writePng(picture, o.png);
    if (trace) trace->commit();

    Summary summary;
    summary.frames = session.frame();
    if (const Player* p = session.player()) {
        summary.finalState = Player::stateName(p->state());
        summary.finalPosition = p->gameObject().position().xy();
    }
    summary.deaths = session.deaths();
    summary.checkpoints = session.checkpointsTaken();
    summary.doors = session.doorsReached();
    printSummary(o, level, summary, scene);
    if (!comparison) return 0;
    std::printf("\n%s", comparison->diff().firstReport().c_str());
    return comparison->diff().differs() ? kExitFailure : 0;
}

} // namespace

Command addRunCommand(CLI::App& parent) {
    auto o = std::make_shared<RunOptions>();
    CLI::App* app = parent.add_subcommand(
        "run", "Play a level headless from an input script; write a trace, a GIF of the run or a PNG of a frame.");
    app->add_option("LEVEL", o->level,
                    "Tiled map file (.tmx or .tmj) or the name of a built-in level (default: the demo level '" +
                        std::string(kDefaultLevel) + "')");
    CLI::Option* input = app->add_option("--input,-i", o->input,
                    "input script, one line per span of frames (see src/host/README.md); default: the level's "
                    "demo script, or nothing held");
    app->add_option("--frames,-n", o->frames, "frames to play (default: the length of the script, or 600)")
        ->check(wholeNumber(1, host::kMaxScriptFrames));
    app->add_option("--seed", o->seed, "seed of the level's random numbers")->check(wholeNumberUnsigned())->default_val(1);
    CLI::Option* gif = app->add_option("--gif", o->gif, "write a GIF of the whole run (60 frames per second)");
    CLI::Option* png = app->add_option("--png", o->png, "write a PNG of one frame (see --at)");
    app->add_option("--at", o->at, "frame of the PNG, counting from 0 (default: the last frame)")
        ->check(wholeNumber(0, host::kMaxScriptFrames - 1))
        ->needs(png);
    CLI::Option* trace = app->add_option(
        "--trace", o->trace, "write a trace: one JSON object per frame (see apps/cli/README.md); - for stdout");
    app->add_flag("--trace-pickups", o->tracePickups,
                  "add the pickups, checkpoints, doors and springs to every trace line, with whether each can act")
        ->needs(trace);
    app->add_option("--trace-fields", o->traceFields,
                    "add every described field of every component ('all'), or of the listed component types "
                    "('Player,Health'), to every trace line");
    app->add_option("--scale", o->scale, "enlarge the GIF and PNG by a whole factor")
        ->check(wholeNumber(1, kMaxScale))
        ->default_val(1);
    app->add_option("--menu", o->menu.screen, "draw a menu screen over the PNG: title, levels, paused or end")
        ->check(CLI::IsMember(menuScreenNames()))
        ->needs(png);
    app->add_option("--progress", o->menu.progress, "with --menu: the save file whose progress and settings it shows");
    app->add_flag("--debug", o->debug, "draw collider boxes, trigger areas, the player's state and the frame number");
    app->add_option("--root", o->root, "folder the map's files must lie in (see 'ledge check --help')");
    app->add_option("--compare", o->compare,
                    "a reference trace: stop at the first frame that differs from it and report it as 'ledge diff' "
                    "does (exit status 1); --png and --gif then show that frame with the debug layer");
    return Command{app, [o, input, trace, gif, png] {
                       o->inputGiven = input->count() > 0;
                       o->traceGiven = trace->count() > 0;
                       o->gifGiven = gif->count() > 0;
                       o->pngGiven = png->count() > 0;
                       return runLevel(*o);
                   }};
}

} // namespace ledge::cli

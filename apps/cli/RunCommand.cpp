// `ledge run [LEVEL]`: plays a level headless from an input script, frame by frame at 60 frames
// per second, and writes what was asked for: a trace (one JSON line per frame), a GIF of the whole
// run, a PNG of one frame. Ends with a one-screen summary on stdout.
//
// Order of work, so that bad input fails fast and nothing is written on failure: check the output
// paths against the inputs, read the script, create the outputs under temporary names, load the
// level, run, then rename the outputs into place.
#include "CliError.h"
#include "Command.h"
#include "LevelArgument.h"
#include "MenuPicture.h"
#include "OutputFiles.h"
#include "Progress.h"

#include "content/TiledFiles.h"
#include "files/AtomicFile.h"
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
#include "render/RenderError.h"
#include "render/SceneRenderer.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace ledge::cli {
namespace {

// Frames played when neither --frames nor a script says how many: ten seconds.
constexpr std::int64_t kDefaultFrames = 600;
constexpr int kMaxScale = 16;
// Log lines listed in the summary (the most recent ones).
constexpr std::size_t kSummaryLogLines = 8;

struct RunOptions {
    std::string level;
    std::string input;
    std::int64_t frames = 0; // 0: the script's length
    std::uint64_t seed = 1;
    std::string gif;
    std::string png;
    std::int64_t at = -1; // -1: the last frame
    std::string trace;
    bool tracePickups = false;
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
        try {
            return diff_.add(&line_, more ? &reference_ : nullptr);
        } catch (const host::TraceFormatError& e) {
            throw CliError(e.what());
        }
    }
    const host::TraceDiff& diff() const { return diff_; }

  private:
    std::ifstream in_;
    host::TraceWriter writer_;
    host::TraceDiff diff_;
    std::string line_;
    std::string reference_;
};

// The trace file, filled a line per frame and renamed into place at the end.
class TraceOutput {
  public:
    TraceOutput(const std::string& path, Scene& scene, host::TraceOptions options)
        : file_(path), writer_(scene, options) {
        buffer_.reserve(kFlushBytes);
    }

    void frame() {
        writer_.appendFrame(buffer_);
        if (buffer_.size() >= kFlushBytes) flush();
    }
    void finish() {
        flush();
        file_.commit();
    }

  private:
    static constexpr std::size_t kFlushBytes = 1u << 20;
    void flush() {
        file_.write(buffer_.data(), buffer_.size()); // a failure is reported by commit()
        buffer_.clear();
    }

    files::AtomicFile file_;
    host::TraceWriter writer_;
    std::string buffer_;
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

void printSummary(const RunOptions& o, const content::Level& level, const Summary& s, Scene& scene) {
    std::printf("level        %s\n", level.name.c_str());
    std::printf("frames       %lld (%.2f s), seed %llu\n", static_cast<long long>(s.frames),
                static_cast<double>(s.frames) / 60.0, static_cast<unsigned long long>(o.seed));
    std::printf("final state  %s at (%g, %g)\n", s.finalState.c_str(), static_cast<double>(s.finalPosition.x),
                static_cast<double>(s.finalPosition.y));
    std::printf("deaths       %d\n", s.deaths);
    std::printf("checkpoints  %d\n", s.checkpoints);
    std::printf("doors        %d\n", s.doors);
    const auto& lines = scene.log().lines();
    std::printf("log          %zu line%s\n", lines.size(), lines.size() == 1 ? "" : "s");
    const std::size_t first = lines.size() > kSummaryLogLines ? lines.size() - kSummaryLogLines : 0;
    if (first > 0) std::printf("  ... %zu earlier\n", first);
    for (std::size_t i = first; i < lines.size(); ++i)
        std::printf("  %6llu  %s\n", static_cast<unsigned long long>(lines[i].frame), lines[i].text.c_str());
    if (!o.trace.empty()) std::printf("trace        %s\n", o.trace.c_str());
    if (!o.gif.empty()) std::printf("gif          %s\n", o.gif.c_str());
    if (!o.png.empty()) std::printf("png          %s (frame %lld)\n", o.png.c_str(), static_cast<long long>(o.at));
}

host::InputScript readScript(const RunOptions& o) {
    if (o.input.empty()) return {};
    try {
        return host::loadInputScript(o.input);
    } catch (const host::InputScriptError& e) {
        throw CliError(e.what());
    }
}

int runLevel(RunOptions o) {
    // Outputs must not land on the inputs named on the command line, nor on each other.
    OutputFiles outputs;
    std::error_code error;
    if (!o.level.empty() && std::filesystem::exists(o.level, error)) outputs.addInput(o.level);
    outputs.addInput(o.input);
    if (!o.trace.empty()) outputs.claim("--trace", o.trace);
    if (!o.gif.empty()) outputs.claim("--gif", o.gif);
    if (!o.png.empty()) outputs.claim("--png", o.png);
    if (!o.compare.empty()) outputs.addInput(o.compare);

    host::InputScript script = readScript(o);
    for (const std::string* path : {&o.trace, &o.gif, &o.png})
        if (!path->empty()) OutputFiles::probeWritable(*path);

    content::Level level;
    try {
        level = openLevel(o.level, o.seed, o.root);
    } catch (const content::LoadError& e) {
        throw CliError(e.what());
    }
    // A map with warnings plays; they are said once, apart from the summary.
    for (const std::string& warning : level.warnings) std::fprintf(stderr, "ledge run: %s\n", warning.c_str());
    if (!level.scene) throw CliError(level.name + ": the level has no scene");
    for (const std::filesystem::path& p : levelInputFiles(level)) outputs.addInput(p);
    outputs.recheck();
    if (o.input.empty()) script = demoScriptFor(o.level);
    // The script's calls and sets must name what the level has, before anything runs.
    host::ScriptActions actions(level);
    try {
        actions.bind(script, o.input.empty() ? std::string("the demo script") : o.input);
    } catch (const host::InputScriptError& e) {
        throw CliError(e.what());
    }

    const std::int64_t frames = o.frames > 0 ? o.frames : (script.frameCount() > 0 ? script.frameCount() : kDefaultFrames);
    if (!o.png.empty()) {
        if (o.at < 0) o.at = frames - 1;
        if (o.at >= frames)
            throw CliError("--at " + std::to_string(o.at) + " is past the last frame of the run (" +
                               std::to_string(frames - 1) + ")",
                           kExitUsage);
    }

    Scene& scene = *level.scene;
    std::optional<TraceOutput> trace;
    std::optional<render::GifWriter> gif;
    try {
        if (!o.trace.empty()) trace.emplace(o.trace, scene, host::TraceOptions{o.tracePickups});
        if (!o.gif.empty()) gif.emplace(o.gif, render::kViewWidth * o.scale, render::kViewHeight * o.scale);
    } catch (const render::RenderError& e) {
        throw CliError(e.what());
    }

    std::unique_ptr<render::SceneRenderer> renderer;
    if (gif || !o.png.empty()) renderer = std::make_unique<render::SceneRenderer>(level);
    render::Framebuffer frame(render::kViewWidth, render::kViewHeight);
    Upscaler upscaler(o.scale);
    render::GifClock clock(60);
    render::Image picture;
    render::Framebuffer menuFrame; // the PNG's frame before scaling, for --menu
    const render::SceneRenderOptions renderOptions{o.debug};

    std::optional<TraceComparison> comparison;
    if (!o.compare.empty()) comparison.emplace(o.compare, scene, host::TraceOptions{o.tracePickups});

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
        const bool wantPng = !o.png.empty() && i == o.at;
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

    if (trace) trace->finish();
    if (gif) gif->finish();
    if (!o.png.empty() && !o.menu.screen.empty()) {
        o.menu.frames = session.frame();
        o.menu.deaths = session.deaths();
        drawMenuPicture(menuFrame, o.menu);
        picture = upscaler.apply(menuFrame);
    }
    if (!o.png.empty()) render::writePng(picture, o.png);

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
    app->add_option("--input,-i", o->input,
                    "input script, one line per span of frames (see src/host/README.md); default: the level's "
                    "demo script, or nothing held");
    app->add_option("--frames,-n", o->frames, "frames to play (default: the length of the script, or 600)")
        ->check(CLI::Range(std::int64_t{1}, host::kMaxScriptFrames));
    app->add_option("--seed", o->seed, "seed of the level's random numbers")->default_val(1);
    app->add_option("--gif", o->gif, "write a GIF of the whole run (60 frames per second)");
    CLI::Option* png = app->add_option("--png", o->png, "write a PNG of one frame (see --at)");
    app->add_option("--at", o->at, "frame of the PNG, counting from 0 (default: the last frame)")
        ->check(CLI::NonNegativeNumber)
        ->needs(png);
    CLI::Option* traceOption =
        app->add_option("--trace", o->trace, "write a trace: one JSON object per frame (see apps/cli/README.md)");
    app->add_flag("--trace-pickups", o->tracePickups,
                  "add the pickups, checkpoints, doors and springs to every trace line, with whether each can act")
        ->needs(traceOption);
    app->add_option("--scale", o->scale, "enlarge the GIF and PNG by a whole factor")
        ->check(CLI::Range(1, kMaxScale))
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
    return Command{app, [o] { return runLevel(*o); }};
}

} // namespace ledge::cli

// `ledge soak [LEVEL]`: plays a level for a long time with a restless random player and checks
// the scene after every frame (host/Soak.h). On a fault it writes the input script that replays it
// and exits with kExitSoakFault.
//
// The heap checks count this process's allocations: operator new and delete are replaced below
// (the aligned forms keep their own allocator and are not counted; the game does not use them).
#include "CliError.h"
#include "Command.h"
#include "LevelArgument.h"
#include "Progress.h"
#include "WholeNumber.h"

#include "content/TiledFiles.h"
#include "host/InputScript.h"
#include "host/Soak.h"
#include "platform/Scene.h"
#include "files/OutputFiles.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>

namespace {

std::atomic<std::int64_t> gHeapBytes{0};
std::atomic<std::int64_t> gHeapBlocks{0};
std::atomic<std::int64_t> gAllocations{0};

void* countedAlloc(std::size_t size) noexcept {
    void* p = std::malloc(size ? size : 1);
    if (p) {
        gHeapBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
        gHeapBlocks.fetch_add(1, std::memory_order_relaxed);
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void countedFree(void* p) noexcept {
    if (!p) return;
    gHeapBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    gHeapBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

void* countedNew(std::size_t size) {
    if (void* p = countedAlloc(size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return countedNew(size); }
void* operator new[](std::size_t size) { return countedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace ledge::cli {

using files::OutputFiles;
namespace {

// The soak found a fault in the game (not in its inputs).
constexpr int kExitSoakFault = 3;
// The most --max-copies allows: far more than any level makes, and few enough to count quickly.
constexpr std::int64_t kMaxCopies = 1'000'000;

struct SoakArguments {
    std::string level;
    std::int64_t frames = 100'000;
    std::uint64_t seed = 1;
    std::string repro;
    bool reproGiven = false;
    bool warmupGiven = false;
    std::int64_t warmup = 3'600;
    std::size_t maxCopies = 2'048;
};

host::HeapUsage heapUsage() {
    return {gHeapBytes.load(std::memory_order_relaxed), gHeapBlocks.load(std::memory_order_relaxed),
            gAllocations.load(std::memory_order_relaxed)};
}

// "soak-<level>-seed<S>.txt", with the level name reduced to characters safe in a file name.
std::string defaultReproPath(const std::string& levelName, std::uint64_t seed) {
    std::string name;
    for (const char c : levelName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return "soak-" + (name.empty() ? std::string("level") : name) + "-seed" + std::to_string(seed) + ".txt";
}

double kib(std::int64_t bytes) { return static_cast<double>(bytes) / 1024.0; }

void printReport(const content::Level& level, const SoakArguments& a, const host::SoakReport& r, double seconds) {
    std::printf("level        %s\n", level.name.c_str());
    std::printf("frames       %lld of %lld (%.1f min of play), seed %llu\n", static_cast<long long>(r.frames),
                static_cast<long long>(a.frames), static_cast<double>(r.frames) / 3600.0,
                static_cast<unsigned long long>(a.seed));
    std::printf("speed        %.0f frames/s (%.1f s)\n", seconds > 0 ? static_cast<double>(r.frames) / seconds : 0.0,
                seconds);
    std::printf("deaths       %d\n", r.deaths);
    std::printf("checkpoints  %d\n", r.checkpoints);
    std::printf("doors        %d\n", r.doors);
    std::printf("player       went from (%g, %g) to (%g, %g)\n", static_cast<double>(r.playerMin.x),
                static_cast<double>(r.playerMin.y), static_cast<double>(r.playerMax.x), static_cast<double>(r.playerMax.y));
    std::printf("objects      %zu in the level, at most %zu particles and projectiles at once\n", r.levelObjects,
                r.peakCopies);
    std::printf("heap         warm-up peak %.1f KiB, peak after %.1f KiB, end %.1f KiB; %.3f allocations per frame\n",
                kib(r.warmupPeakBytes), kib(r.peakBytes), kib(r.finalBytes), r.allocationsPerFrame);
    for (const std::string& line : r.logLines) std::printf("log          %s\n", line.c_str());
    for (const std::string& warning : level.warnings) std::printf("warning      %s\n", warning.c_str());
}

int soakLevel(SoakArguments a) {
    // The default warm-up may outlast a short soak (then the heap is not checked); one asked for may not.
    if (a.warmupGiven && a.warmup > a.frames)
        throw CliError("--warmup " + std::to_string(a.warmup) + " is more than --frames " + std::to_string(a.frames) +
                           ": the heap would never be checked",
                       kExitUsage);
    if (a.reproGiven && a.repro.empty()) throw CliError("--repro: needs a file name (got an empty one)", kExitUsage);
    OutputFiles outputs;
    std::error_code error;
    if (!a.level.empty() && std::filesystem::exists(a.level, error)) outputs.addInput(a.level);

    content::Level level = openLevel(a.level, a.seed);
    if (!level.scene) throw CliError(level.name + ": the level has no scene");
    for (const std::filesystem::path& p : levelInputFiles(level)) outputs.addInput(p);
    if (!a.reproGiven) a.repro = defaultReproPath(level.name, a.seed);
    // Checked like any output before the soak starts: a fault found after an hour is not lost
    // because its script cannot be written.
    outputs.claim("--repro", a.repro);

    host::SoakOptions options;
    options.frames = a.frames;
    options.warmupFrames = a.warmup;
    options.maxCopies = a.maxCopies;
    options.heapUsage = heapUsage;
    // A fixed-size map spans (0, 0) to its size; an infinite one may start left of x = 0.
    const bool fixedSize = !level.map || !level.map->infinite;
    if (fixedSize && level.worldSize.x > 0.0f && level.worldSize.y > 0.0f) options.levelSize = level.worldSize;
    const host::InputScript script = host::restlessPlayer(a.seed, a.frames);

    Progress progress(a.frames); // a bar on a terminal only
    options.progress = [&progress](std::int64_t done) { progress.update(done); };
    options.progressFrames = 1000;
    const auto start = std::chrono::steady_clock::now();
    const host::SoakReport report = host::runSoak(*level.scene, script, options);
    progress.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printReport(level, a, report, seconds);

    if (!report.violation) {
        std::printf("result       no faults\n");
        return 0;
    }
    const host::SoakViolation& v = *report.violation;
    const host::InputScript replay = host::firstFrames(script, v.frame + 1);
    try {
        host::saveInputScript(replay, a.repro);
    } catch (const host::InputScriptError& e) {
        throw CliError(std::string("found a fault after frame ") + std::to_string(v.frame) + " (" + v.what +
                       "), but its script cannot be written: " + e.what());
    }
    std::printf("result       FAULT after frame %lld: %s\n", static_cast<long long>(v.frame), v.what.c_str());
    std::printf("replay       ledge run %s --input %s --seed %llu\n", a.level.empty() ? kDefaultLevel : a.level.c_str(),
                a.repro.c_str(), static_cast<unsigned long long>(a.seed));
    return kExitSoakFault;
}

} // namespace

Command addSoakCommand(CLI::App& parent) {
    auto a = std::make_shared<SoakArguments>();
    CLI::App* app = parent.add_subcommand(
        "soak", "Play a level for a long time with random inputs and check the scene after every frame.");
    app->add_option("LEVEL", a->level,
                    "Tiled map file (.tmx or .tmj) or the name of a built-in level (default: the demo level '" +
                        std::string(kDefaultLevel) + "')");
    app->add_option("--frames,-n", a->frames, "frames to play")
        ->check(wholeNumber(1, host::kMaxScriptFrames))
        ->default_val(a->frames);
    app->add_option("--seed", a->seed, "seed of the random inputs and of the level's random numbers")
        ->check(wholeNumberUnsigned())
        ->default_val(1);
    CLI::Option* repro = app->add_option("--repro", a->repro,
                    "where a fault's input script goes (default: soak-<level>-seed<S>.txt in the current folder)");
    CLI::Option* warmup = app->add_option("--warmup", a->warmup, "frames before the heap checks start")
        ->check(wholeNumber(0, host::kMaxScriptFrames))
        ->default_val(a->warmup);
    app->add_option("--max-copies", a->maxCopies, "particles and projectiles allowed alive at once")
        ->check(wholeNumber(0, kMaxCopies))
        ->default_val(a->maxCopies);
    return Command{app, [a, repro, warmup] {
                       a->reproGiven = repro->count() > 0;
                       a->warmupGiven = warmup->count() > 0;
                       return soakLevel(*a);
                   }};
}

} // namespace ledge::cli

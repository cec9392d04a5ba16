// `run LEVEL --trace FILE` of the headless runner, for the built-in levels only: loads the level,
// plays its demo script (600 frames holding nothing when it has none) and writes one trace line per
// frame, exactly as `ledge run` does.
#include "content/Level.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "host/Trace.h"
#include "platform/Scene.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr std::int64_t kDefaultFrames = 600;

int usage() {
    std::fprintf(stderr, "usage: ledge-run.js run [LEVEL] --trace FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace ledge;
    std::string level = "tour", tracePath;
    if (argc < 2 || std::string(argv[1]) != "run") return usage();
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trace" && i + 1 < argc) tracePath = argv[++i];
        else if (!arg.empty() && arg[0] != '-') level = arg;
        else return usage();
    }
    if (tracePath.empty()) return usage();
    try {
        content::Level loaded = content::loadBuiltinLevel(level);
        const std::string demo = content::builtinDemoScript(level);
        const host::InputScript script = demo.empty() ? host::InputScript{} : host::parseInputScript(demo, level + ".demo.txt");
        const std::int64_t frames = script.frameCount() > 0 ? script.frameCount() : kDefaultFrames;

        Scene& scene = *loaded.scene;
        host::TraceWriter writer(scene);
        host::Session session(scene, script);
        std::string trace;
        for (std::int64_t i = 0; i < frames; ++i) {
            session.step();
            writer.appendFrame(trace);
        }
        std::FILE* out = std::fopen(tracePath.c_str(), "wb");
        if (!out || std::fwrite(trace.data(), 1, trace.size(), out) != trace.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "ledge-run.js: cannot write %s\n", tracePath.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ledge-run.js run %s: %s\n", level.c_str(), e.what());
        return 1;
    }
    return 0;
}

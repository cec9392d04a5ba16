// Input scripts from bytes. Bad text must end in InputScriptError; a script that parses must write
// back to text that parses to the same frames.
#include "host/InputScript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ledge::host;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    try {
        script = parseInputScript(text, "fuzz.txt");
    } catch (const InputScriptError&) {
        return 0;
    }
    if (script.frameCount() > kMaxScriptFrames) {
        std::fprintf(stderr, "script of %lld frames passed the limit\n", static_cast<long long>(script.frameCount()));
        std::abort();
    }
    const std::string written = writeInputScript(script);
    try {
        if (parseInputScript(written, "written.txt") == script) return 0;
        std::fprintf(stderr, "written script reads back differently:\n%s\n", written.c_str());
    } catch (const InputScriptError& e) {
        std::fprintf(stderr, "written script does not parse: %s\n", e.what());
    }
    std::abort();
}

// Input scripts from bytes. Bad text must end in InputScriptError; a script that parses must write
// back to text that parses to the same frames. The same bytes as a recorded set value (the tuning
// panel's edits, any text) must read back as recorded too, unless saving would refuse the line.
#include "host/InputScript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace ledge::host;

[[noreturn]] void differs(const std::string& written, const char* what) {
    std::fprintf(stderr, "%s reads back differently:\n%s\n", what, written.c_str());
    std::abort();
}

void roundTrip(const InputScript& script, const char* what) {
    const std::string written = writeInputScript(script);
    try {
        if (parseInputScript(written, "written.txt") == script) return;
    } catch (const InputScriptError& e) {
        std::fprintf(stderr, "%s does not parse: %s\n", what, e.what());
        std::abort();
    }
    differs(written, what);
}

void recordedValue(std::string_view value) {
    InputScript script;
    script.append(FrameInput{}, 2);
    ScriptEvent set;
    set.kind = ScriptEvent::Kind::Set;
    set.frame = 1;
    set.text = "#16";
    set.property = "text";
    set.value = std::string(value);
    script.addEvent(set);
    if (firstOverlongLine(writeInputScript(script))) return; // saveInputScript refuses it
    roundTrip(script, "recorded set value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    recordedValue(text);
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
    roundTrip(script, "written script");
    return 0;
}

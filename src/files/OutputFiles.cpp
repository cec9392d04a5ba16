/*
 * Collects a command's inputs and outputs and refuses an output that would overwrite an input or
 * collide with another output. Inputs added after a claim are compared only when recheck() runs,
 * so it belongs after the last addInput().
 */
#include "files/OutputFiles.h"

#include "files/AtomicFile.h"
#include "files/FileChecks.h"

namespace ledge::files {

void OutputFiles::addInput(const std::filesystem::path& path) {
    if (!path.empty()) inputs_.push_back(path);
}

void OutputFiles::checkAgainstInputs(const Output& output) const {
    for (const std::filesystem::path& input : inputs_)
        if (sameFile(output.path, input))
            throw OutputError(output.option + " " + output.path.string() + ": is an input of this command (" +
                                  input.string() + "); choose another output file",
                              false);
}

void OutputFiles::claim(const std::string& option, const std::filesystem::path& path, bool stdoutAllowed) {
    if (path.empty()) throw OutputError(option + ": needs a file name (got an empty one)", true);
    if (isStdout(path)) {
        if (stdoutAllowed) return;
        throw OutputError(option + " -: this output cannot go to stdout; name a file", true);
    }
    const Output output{option, path};
    try {
        // The null device is not recorded, so several options may name it at once.
        if (checkOutputPath(path) == OutputKind::Discard) return;
    } catch (const FileError& e) {
        throw OutputError(option + " " + e.what(), false);
    }
    checkAgainstInputs(output);
    // If "--gif" holds "a.gif", a later claim of "./a.gif" is refused even before either file
    // exists.
    for (const Output& other : outputs_)
        if (sameFile(other.path, path))
            throw OutputError(option + " " + path.string() + ": is also the file of " + other.option, false);
    try {
        AtomicFile probe(path); // a file can be created beside it; removed again, unfinished
    } catch (const FileError& e) {
        throw OutputError(option + " " + e.what(), false);
    }
    // Reached only when every check has passed, so a refused claim leaves the list unchanged.
    outputs_.push_back(output);
}

void OutputFiles::recheck() const {
    for (const Output& output : outputs_) checkAgainstInputs(output);
}

} // namespace ledge::files

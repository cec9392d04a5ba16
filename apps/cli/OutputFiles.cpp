/*
 * Keeps a command's outputs off its inputs and off each other. claim compares a new output with
 * the inputs known so far and with earlier outputs, then records it. Inputs found later, once a
 * level is loaded, need addInput and then recheck before anything is written.
 */
#include "OutputFiles.h"

#include "CliError.h"
#include "files/AtomicFile.h"
#include "files/FileChecks.h"
#include "files/FileError.h"

namespace ledge::cli {

void OutputFiles::addInput(const std::filesystem::path& path) {
    // Callers may pass an option that was not given; its empty path is dropped.
    if (!path.empty()) inputs_.push_back(path);
}

void OutputFiles::checkAgainstInputs(const Output& output) const {
    for (const std::filesystem::path& input : inputs_)
        if (files::sameFile(output.path, input))
            throw CliError(output.option + " " + output.path.string() + ": is an input of this command (" +
                           input.string() + "); choose another output file");
}

void OutputFiles::claim(const std::string& option, const std::filesystem::path& path, bool stdoutAllowed) {
    if (path.empty()) throw CliError(option + ": needs a file name (got an empty one)", kExitUsage);
    if (isStdout(path)) {
        if (stdoutAllowed) return;
        throw CliError(option + " -: this output cannot go to stdout; name a file", kExitUsage);
    }
    try {
        // A discarded output is not recorded, so several options may share one; stdout above is
        // treated alike.
        if (files::checkOutputPath(path) == files::OutputKind::Discard) return;
        const Output output{option, path};
        checkAgainstInputs(output);
        for (const Output& other : outputs_)
            if (files::sameFile(other.path, path))
                throw CliError(option + " " + path.string() + ": is also the file of " + other.option);
        files::AtomicFile probe(path); // a file can be created beside it; removed again, unfinished
        outputs_.push_back(output);
    } catch (const files::FileError& e) {
        throw CliError(option + " " + e.what());
    }
}

void OutputFiles::recheck() const {
    // Outputs were compared with each other when claimed, so only the inputs are checked again.
    for (const Output& output : outputs_) checkAgainstInputs(output);
}

} // namespace ledge::cli

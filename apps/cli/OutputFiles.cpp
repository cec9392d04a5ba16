#include "OutputFiles.h"

#include "CliError.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"

#include <system_error>

namespace ledge::cli {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
        const bool same = std::filesystem::equivalent(a, b, error);
        if (!error) return same;
    }
    const std::filesystem::path ca = std::filesystem::weakly_canonical(a, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    const std::filesystem::path cb = std::filesystem::weakly_canonical(b, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return ca == cb;
}

void OutputFiles::addInput(const std::filesystem::path& path) {
    if (!path.empty()) inputs_.push_back(path);
}

void OutputFiles::checkAgainstInputs(const Output& output) const {
    for (const std::filesystem::path& input : inputs_)
        if (sameFile(output.path, input))
            throw CliError(output.option + " " + output.path.string() + ": is an input of this command; " +
                           "choose another output file");
}

void OutputFiles::claim(const std::string& option, const std::filesystem::path& path) {
    std::error_code error;
    if (path.empty()) throw CliError(option + ": needs a file name", kExitUsage);
    if (std::filesystem::is_directory(path, error))
        throw CliError(option + " " + path.string() + ": is a folder, not a file");
    const Output output{option, path};
    checkAgainstInputs(output);
    for (const Output& other : outputs_)
        if (sameFile(other.path, path))
            throw CliError(option + " " + path.string() + ": is also the file of " + other.option);
    outputs_.push_back(output);
}

void OutputFiles::recheck() const {
    for (const Output& output : outputs_) checkAgainstInputs(output);
}

void OutputFiles::probeWritable(const std::filesystem::path& path) {
    try {
        files::AtomicFile probe(path); // removed again, unfinished, when it goes out of scope
    } catch (const files::FileError& e) {
        throw CliError(e.what());
    }
}

} // namespace ledge::cli

/*
 * Maps file names to 64-bit hashes and converts that map to and from lines of text, so a later run
 * can tell whether a file still holds the recorded bytes. Loading goes through readSmallFile, and
 * storing the text is left to the caller.
 */
#include "content/ExportRecord.h"

#include "files/FileChecks.h"
#include "files/FileError.h"

#include <charconv>
#include <cstdio>

namespace ledge::content {
namespace {

// FNV-1a 64: a stable hash, the same on every build and machine.
std::uint64_t hashOf(std::string_view bytes) {
    // The cast to unsigned char below stops bytes from 0x80 up being sign-extended where char is
    // signed, which would change the hash.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h;
}

constexpr std::size_t kRecordLimit = 1 << 20;

} // namespace

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit) {
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link counts as no regular file.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return std::nullopt;
    try {
        files::InputFile file(path);
        std::string bytes;
        char buffer[65536];
        while (const std::size_t got = file.read(buffer, sizeof buffer)) {
            // Counts the bytes actually read; a file of exactly limit bytes still passes.
            if (bytes.size() + got > limit) return std::nullopt;
            bytes.append(buffer, got);
        }
        return bytes;
    } catch (const files::FileError&) {
        return std::nullopt;
    }
}

ExportRecord ExportRecord::read(const std::filesystem::path& folder) {
    ExportRecord record;
    const std::optional<std::string> text = readSmallFile(folder / kFile, kRecordLimit);
    if (!text) return record;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::uint64_t hash = 0;
        // 16 digits, a space and at least one character of name make 18. Lines of another shape
        // are skipped, not reported.
        if (line.size() < 18 || line[16] != ' ') continue;
        const auto [at, fault] = std::from_chars(line.data(), line.data() + 16, hash, 16);
        if (fault != std::errc{} || at != line.data() + 16) continue;
        record.hashes_[std::string(line.substr(17))] = hash;
    }
    return record;
}

bool ExportRecord::holdsWhatWasWritten(const std::string& name, std::string_view bytes) const {
    const auto found = hashes_.find(name);
    // A name never recorded gives false, the same as changed bytes.
    return found != hashes_.end() && found->second == hashOf(bytes);
}

void ExportRecord::add(const std::string& name, std::string_view bytes) { hashes_[name] = hashOf(bytes); }

std::string ExportRecord::text() const {
    std::string out;
    for (const auto& [name, hash] : hashes_) {
        char hex[17];
        // Zero padding keeps the name at position 17, where read expects it.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        out += std::string(hex) + " " + name + "\n";
    }
    return out;
}

} // namespace ledge::content

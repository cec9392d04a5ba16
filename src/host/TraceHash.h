#pragma once
// The fingerprint of a trace that the front ends and the headless runner compare: FNV-1a 64 over
// the trace's bytes (every JSON line with its '\n'), written as 16 lowercase hex digits.
#include <cstdint>
#include <string>
#include <string_view>

namespace ledge::host {

class TraceHash {
  public:
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;

    // Adds bytes; hashing a text in pieces gives the same value as hashing it whole.
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= kPrime;
        }
    }
    std::uint64_t value() const { return value_; }
    // The value as 16 lowercase hex digits.
    std::string hex() const;

  private:
    std::uint64_t value_ = kOffsetBasis;
};

} // namespace ledge::host

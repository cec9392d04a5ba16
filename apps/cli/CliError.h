#pragma once
// A failure a command reports to the user as one line: bad input, a file that cannot be read or
// written. main prints "ledge <command>: <message>" and exits with the given status.
#include <stdexcept>
#include <string>

namespace ledge::cli {

inline constexpr int kExitFailure = 1; // inputs or outputs at fault
inline constexpr int kExitUsage = 2;   // the command line itself is wrong

class CliError : public std::runtime_error {
  public:
    explicit CliError(const std::string& message, int status = kExitFailure)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

} // namespace ledge::cli

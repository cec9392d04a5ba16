#pragma once

#include <stdexcept>

namespace ledge::files {

// A file that cannot be read or written; what() reads "<file>: <what went wrong and why>".
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace ledge::files

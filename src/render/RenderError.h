#pragma once

#include <stdexcept>

namespace ledge::render {

// Bad picture data or a file that cannot be read or written; the message names the file and the place.
class RenderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace ledge::render

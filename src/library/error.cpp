// SPDX-License-Identifier: MIT
#include "quillfen/error.h"

#include "quillfen/version.h"

namespace quillfen {

Error::Error(const std::string& file, const std::string& message)
    : std::runtime_error(file.empty() ? message : file + ": " + message), file_(file), message_(message) {}

// Defined here rather than in the header, so the class's vtable and type information are emitted
// in this one object.
Error::~Error() = default;

std::string version() {
  return QUILLFEN_VERSION_STRING;
}

}  // namespace quillfen

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "quillfen/export.h"

namespace quillfen {

// Why something could not be done, in the programs' words: what() is
// "FILE: MESSAGE" (as `qf render` prints it after "qf render: "), or the
// message alone when no file is to blame (an option out of range).
class QUILLFEN_API Error : public std::runtime_error {
 public:
  Error(const std::string& file, const std::string& message);
  ~Error() override;
  Error(const Error&) = default;
  Error& operator=(const Error&) = default;

  // The file to blame ("" for none) and the message without it.
  const std::string& File() const noexcept { return file_; }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string file_;
  std::string message_;
};

// What loading a scene passed over or got wrong, as `qf check` reports it:
// `qf check` prints "FILE:LINE: warning: TEXT".
struct Warning {
  std::string file;
  int64_t line = 0;
  std::string text;
};

}  // namespace quillfen

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Holds a zip archive (a .3mf or .zae model, or a file one names) to what it
// may inflate to before the library opens it. The library holds each entry
// it opens whole in memory, as large as the archive's central directory
// declares it, so the sizes declared there are what is measured: found as
// the library's unzip code finds them (the end record searched from the
// file's end, zip64 records and extra fields read), summed over every entry.
// True when the bytes are no zip archive or the sum is within limit; false
// with the reason in *error when it is past the limit or a zip archive's
// directory cannot be read.
bool CheckZipEntries(std::string_view file, int64_t limit, std::string* error);

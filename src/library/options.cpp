// SPDX-License-Identifier: MIT
#include "quillfen/options.h"

#include "quillfen/error.h"
#include "view/palette.h"
#include "view/view_values.h"

namespace quillfen {

// Passes palette and colour names through from the view code and turns a colour that cannot be
// parsed into an Error.
std::string PaletteNames() {
  return BuiltInPaletteNames();
}

std::string ColorNames() {
  // Without the leading :: this would call itself.
  return ::ColorNames();
}

uint32_t ParseColor(const std::string& text) {
  uint32_t color = 0;
  if (!::ParseColor(text, &color))
    throw Error(
        "", "background color: \"" + text + "\" is not #rrggbb or a colour's name (" + ColorNames() + ")");
  return color & 0xffffffu;
}

}  // namespace quillfen

// SPDX-License-Identifier: MIT
#pragma once

// The lattice that turns: the demo's, which the viewer turns and the
// importer gives every model, so that an imported model turns as the demo
// does.
inline constexpr const char* kTurningLatticeName = "Tazu";

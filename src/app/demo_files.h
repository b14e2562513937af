// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The programs' data folder holds the demo (its scene, texel files and
// background) and the built page that qf export-web copies. It is found
// relative to the running program, never at a path fixed when it was built:
// the first of $QUILLFEN_DATA_DIR and DataFolderFromProgram() taken from the
// program's folder (where an install puts it), from its parent or from its
// grandparent (where a build tree keeps its copy of the installed layout for
// the programs and tests built one or two folders deeper).

// The data folder as a path relative to the program's folder:
// "../share/quillfen" for the usual bin/ and share/.
const char* DataFolderFromProgram();

// The data folder that holds the demo scene; "" (the current directory)
// when none does.
std::string DemoFolder();

// A file of the demo: DemoFolder()/name.
std::string DemoFile(const char* name);

// The data folder that holds the page; "" when none does.
std::string PageFolder();

// A module of the programs (a back end loaded only when a run needs it),
// found as the data folder is, in the modules' folder: "" when none holds
// it.
std::string ModuleFile(const char* name);

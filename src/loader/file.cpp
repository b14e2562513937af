#include "loader/file.h"

bool FileQF::Load(const char*) { return false; }

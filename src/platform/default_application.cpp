// SPDX-License-Identifier: MIT
// Part of each display library, beside the CreateDefaultDisplay it calls, so
// that programs that never make an application (the renderer's
// tests, for one) need no display to link.
#include "kit/application.h"

BApplication::BApplication(const char* signature) : BApplication(signature, CreateDefaultDisplay()) {}

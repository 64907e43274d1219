#pragma once
// The naming table of a TrueType face is read by the engine's reader, which
// the system font table needs too: one reader for both.
#include "content/font/TrueTypeNameTable.h"

#pragma once
// The atomic file replacement lives with the engine's files.
#include "core/ReplacedFile.h"

#pragma once
// How many engine messages the calling thread has emitted.
#include <cstdint>

// Messages emitted on the calling thread so far, with or without a
// callback: a step that must know whether it went cleanly (decoding a
// stream to write it anew) compares the count before and after it.
uint64_t EngineErrorsOnThisThread();

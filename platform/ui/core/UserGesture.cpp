#include "ui/core/UserGesture.h"

#include <atomic>

namespace plat {
namespace {

// Starting the program with a document is the user's first gesture.
std::atomic<bool> gGesture{true};

}  // namespace

void NoteUserGesture() { gGesture.store(true); }

bool TakeUserGesture() { return gGesture.exchange(false); }

void SpendUserGesture() { gGesture.store(false); }

}  // namespace plat

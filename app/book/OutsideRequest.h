#pragma once
// What a document asks to do outside the reader: start a program or another
// instance of this one, open an address or another document. Each request
// takes the user's current gesture (ui/core/UserGesture.h), so a document
// makes at most one per click or key, and a trigger that fires by itself (a
// page shown, a document opened) after the gesture was taken gets nothing.
#include <string>

#include "ui/core/Prompt.h"

namespace tavro {

// The questions and refusals of such requests (resource strings, "%s" the
// file or address).
constexpr int kLaunchQuestion = 25;
constexpr int kAddressQuestion = 33322;
constexpr int kAddressRefused = 33323;
constexpr int kNewInstanceQuestion = 33324;

// Shows the box of a document's request while the user's gesture is there
// to take: Yes and No with No the default button (one Return runs nothing),
// or the given buttons. Without a gesture nothing is shown and the answer is
// No (Cancel for other buttons). Presses that answered the box are no
// gesture for the next request.
plat::Answer AskOutsideRequest(const std::string &text, plat::Buttons buttons, plat::Icon icon);

// For a request that needs no question (another document in this window):
// true when the gesture was there to take.
bool TakeOutsideRequest();

}  // namespace tavro

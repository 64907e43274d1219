#pragma once
// The input-method seam of in-place editors: the strings the window's
// input context holds for the message being handled (the composition and
// the result of a Korean syllable, say), and completing a composition. The
// view puts the strings of each input-method event here before it hands
// the event on; tests compose without an input method the same way.
#include <functional>
#include <memory>
#include <string>

namespace plat {

class Window;

// What GetImeCompositionString reads.
constexpr int GCS_COMPSTR = 0x0008;
constexpr int GCS_RESULTSTR = 0x0800;

struct ImeStrings {
    bool hasComposition = false;
    bool hasResult = false;
    std::u16string composition;
    std::u16string result;
};

// The window's input context now; set by the view before it forwards an
// input-method event, cleared after.
void SetImeStrings(Window *window, const ImeStrings &strings);
void ClearImeStrings(Window *window);

// How the toolkit completes a composition that an editor leaves (the Qt
// implementation commits its input method's pre-edit); none installed:
// nothing is completed.
using ImeCompleter = std::function<void(Window *window)>;
void SetImeCompleter(ImeCompleter completer);

}  // namespace plat

// The string of that kind in the window's input context, or null when the
// context holds none.
std::unique_ptr<std::u16string> GetImeCompositionString(plat::Window *window, int kind);
// Asks the input method to complete the window's composition; false when
// nothing was asked (no completer installed).
bool CompleteImeComposition(plat::Window *window);

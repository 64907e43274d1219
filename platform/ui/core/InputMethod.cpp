#include "ui/core/InputMethod.h"

#include <unordered_map>

namespace plat {
namespace {

// User-interface thread only, like the windows themselves.
struct ImeState {
    std::unordered_map<const Window *, ImeStrings> contexts;
    ImeCompleter completer;
};

ImeState &State() {
    static ImeState state;
    return state;
}

}  // namespace

void SetImeStrings(Window *window, const ImeStrings &strings) { State().contexts[window] = strings; }

void ClearImeStrings(Window *window) { State().contexts.erase(window); }

void SetImeCompleter(ImeCompleter completer) { State().completer = std::move(completer); }

}  // namespace plat

std::unique_ptr<std::u16string> GetImeCompositionString(plat::Window *window, int kind) {
    const auto &contexts = plat::State().contexts;
    const auto it = contexts.find(window);
    if (it == contexts.end()) return nullptr;
    const plat::ImeStrings &s = it->second;
    if (kind == plat::GCS_RESULTSTR && s.hasResult) return std::make_unique<std::u16string>(s.result);
    if (kind == plat::GCS_COMPSTR && s.hasComposition) return std::make_unique<std::u16string>(s.composition);
    return nullptr;
}

bool CompleteImeComposition(plat::Window *window) {
    const plat::ImeCompleter &completer = plat::State().completer;
    if (!completer) return false;
    completer(window);
    return true;
}

#pragma once
// Qt's keys, buttons and modifiers as the view's core receives them.
#include <Qt>

namespace tavro {

// The virtual-key code of a Qt key, 0 for keys the view does not know.
unsigned VirtualKeyOf(int qtKey);
// KeyModifier bits.
unsigned KeyModifiersOf(Qt::KeyboardModifiers modifiers);
// MouseFlag bits.
unsigned MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace tavro

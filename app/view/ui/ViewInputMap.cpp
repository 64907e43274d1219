#include "view/ui/ViewInputMap.h"

#include "view/ViewConstants.h"

namespace tavro {

unsigned VirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return unsigned('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return unsigned('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return unsigned(0x70 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

unsigned KeyModifiersOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? kModShift : 0u) | (m & Qt::ControlModifier ? kModCtrl : 0u) |
           (m & Qt::AltModifier ? kModAlt : 0u);
}

unsigned MouseFlagsOf(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    return (b & Qt::LeftButton ? MK_LBUTTON : 0u) | (b & Qt::RightButton ? MK_RBUTTON : 0u) |
           (b & Qt::MiddleButton ? MK_MBUTTON : 0u) | (m & Qt::ShiftModifier ? MK_SHIFT : 0u) |
           (m & Qt::ControlModifier ? MK_CONTROL : 0u);
}

}  // namespace tavro

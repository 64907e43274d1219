#include "shell/ui/FrameAccelerators.h"

namespace tavro {

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = kCtrl | kShift;
constexpr Qt::KeyboardModifiers kCtrlAlt = kCtrl | kAlt;
constexpr Qt::KeyboardModifiers kCtrlKeypad = kCtrl | Qt::KeypadModifier;

constexpr int kCmdExit = 57665;

}  // namespace

const std::vector<FrameAccelerator> &FrameAccelerators() {
    static const std::vector<FrameAccelerator> table = {
        {kCtrl, Qt::Key_1, 151},
        {kCtrl, Qt::Key_2, 152},
        {kCtrl, Qt::Key_3, 153},
        {kCtrlShift, Qt::Key_A, 766},
        {kCtrlAlt, Qt::Key_B, 252},
        {kCtrlShift, Qt::Key_B, 216},
        {kCtrl, Qt::Key_C, 57634},
        {kCtrlShift, Qt::Key_C, 219},
        {kCtrlAlt, Qt::Key_D, 181},
        {kCtrlShift, Qt::Key_D, 201},
        {kCtrlShift, Qt::Key_E, 225},
        {kCtrl, Qt::Key_F, 163},
        {kCtrlShift, Qt::Key_F, 229},
        {kCtrl, Qt::Key_H, 146},
        {kCtrlShift, Qt::Key_H, 218},
        {kCtrl, Qt::Key_I, 33072},
        {kCtrlShift, Qt::Key_I, 228},
        {kCtrl, Qt::Key_L, 186},
        {kCtrlShift, Qt::Key_M, 222},
        {kCtrl, Qt::Key_N, 605},
        {kAlt, Qt::Key_N, 114},
        {kCtrl, Qt::Key_O, 57601},
        {kCtrl, Qt::Key_P, 57607},
        {kCtrlShift, Qt::Key_P, 206},
        {kCtrlShift, Qt::Key_Q, 227},
        {kCtrl, Qt::Key_R, 185},
        {kCtrlShift, Qt::Key_R, 224},
        {kCtrl, Qt::Key_S, 57603},
        {kCtrlAlt, Qt::Key_S, 180},
        {kCtrlShift, Qt::Key_S, 57604},
        {kCtrl, Qt::Key_T, 147},
        {kCtrlAlt, Qt::Key_T, 251},
        {kCtrlShift, Qt::Key_T, 215},
        {kCtrl, Qt::Key_V, 57637},
        {kCtrlKeypad, Qt::Key_Plus, 149},
        {kAlt, Qt::Key_Backspace, 57643},
        {kShift, Qt::Key_Delete, 57635},
        {kCtrl, Qt::Key_End, 174},
        {Qt::NoModifier, Qt::Key_Escape, 33081},
        {Qt::NoModifier, Qt::Key_F1, 266},
        {Qt::NoModifier, Qt::Key_F11, 142},
        {Qt::NoModifier, Qt::Key_F12, 188},
        {Qt::NoModifier, Qt::Key_F2, 477},
        {Qt::NoModifier, Qt::Key_F3, 164},
        {kShift, Qt::Key_F3, 165},
        {Qt::NoModifier, Qt::Key_F5, 606},
        {Qt::NoModifier, Qt::Key_F6, 706},
        {Qt::NoModifier, Qt::Key_F7, 296},
        {Qt::NoModifier, Qt::Key_F8, 297},
        {kCtrl, Qt::Key_Home, 170},
        {kCtrl, Qt::Key_Insert, 57634},
        {kShift, Qt::Key_Insert, 57637},
        {kAlt, Qt::Key_Left, 171},
        {kCtrl, Qt::Key_Minus, 150},
        {kCtrl, Qt::Key_Equal, 149},
        {kAlt, Qt::Key_Right, 173},
        {kCtrlKeypad, Qt::Key_Minus, 150},
        {kCtrlShift, Qt::Key_W, 226},
        {kCtrl, Qt::Key_X, 57635},
        {kAlt, Qt::Key_X, kCmdExit},
        {kCtrlShift, Qt::Key_X, 220},
        {kCtrl, Qt::Key_Y, 57644},
        {kCtrl, Qt::Key_Z, 57643},
        {kCtrlShift, Qt::Key_Z, 57644},
    };
    return table;
}

}  // namespace tavro

#include "shell/ui/FrameAccelerators.h"

#include "commands/CommandIds.h"

namespace tavro {

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = kCtrl | kShift;
constexpr Qt::KeyboardModifiers kCtrlAlt = kCtrl | kAlt;
constexpr Qt::KeyboardModifiers kCtrlKeypad = kCtrl | Qt::KeypadModifier;

}  // namespace

const std::vector<FrameAccelerator> &FrameAccelerators() {
    static const std::vector<FrameAccelerator> table = {
        {kCtrl, Qt::Key_1, kCmdFitPage},
        {kCtrl, Qt::Key_2, kCmdFitWidth},
        {kCtrl, Qt::Key_3, kCmdFitHeight},
        {kCtrlShift, Qt::Key_A, kToolAreaHighlight},
        {kCtrlAlt, Qt::Key_B, kToolEditText},
        {kCtrlShift, Qt::Key_B, kToolTextBox},
        {kCtrl, Qt::Key_C, kCmdCopy},
        {kCtrlShift, Qt::Key_C, kToolStrikeOut},
        {kCtrlAlt, Qt::Key_D, kCmdTwoPages},
        {kCtrlShift, Qt::Key_D, kCmdRemovePage},
        {kCtrlShift, Qt::Key_E, kToolEllipse},
        {kCtrl, Qt::Key_F, kCmdFindBox},
        {kCtrlShift, Qt::Key_F, kToolFileAttach},
        {kCtrl, Qt::Key_H, kToolHand},
        {kCtrlShift, Qt::Key_H, kToolHighlight},
        {kCtrl, Qt::Key_I, kCmdDocumentProperties},
        {kCtrlShift, Qt::Key_I, kToolImage},
        {kCtrl, Qt::Key_L, kCmdRotateCounter},
        {kCtrlShift, Qt::Key_M, kToolStickyNote},
        {kCtrl, Qt::Key_N, kCmdNewDocument},
        {kAlt, Qt::Key_N, kCmdAltN},
        {kCtrl, Qt::Key_O, kCmdFileOpen},
        {kCtrl, Qt::Key_P, kCmdFilePrint},
        {kCtrlShift, Qt::Key_P, kCmdExportPage},
        {kCtrlShift, Qt::Key_Q, kToolInk},
        {kCtrl, Qt::Key_R, kCmdRotateClockwise},
        {kCtrlShift, Qt::Key_R, kToolRectangle},
        {kCtrl, Qt::Key_S, kCmdFileSave},
        {kCtrlAlt, Qt::Key_S, kCmdSinglePage},
        {kCtrlShift, Qt::Key_S, kCmdFileSaveAs},
        {kCtrl, Qt::Key_T, kToolTextSelect},
        {kCtrlAlt, Qt::Key_T, kToolEditWord},
        {kCtrlShift, Qt::Key_T, kToolTypewriter},
        {kCtrl, Qt::Key_V, kCmdPaste},
        {kCtrlKeypad, Qt::Key_Plus, kCmdZoomIn},
        {kAlt, Qt::Key_Backspace, kCmdUndo},
        {kShift, Qt::Key_Delete, kCmdCut},
        {kCtrl, Qt::Key_End, kCmdLastPage},
        {Qt::NoModifier, Qt::Key_Escape, kCmdEscape},
        {Qt::NoModifier, Qt::Key_F1, kCmdShortcut},
        {Qt::NoModifier, Qt::Key_F11, kCmdFullScreen},
        {Qt::NoModifier, Qt::Key_F12, kCmdSlideShow},
        {Qt::NoModifier, Qt::Key_F2, kCmdCheckUpdates},
        {Qt::NoModifier, Qt::Key_F3, kCmdFindNext},
        {kShift, Qt::Key_F3, kCmdFindPrevious},
        {Qt::NoModifier, Qt::Key_F5, kCmdTogglePanes},
        {Qt::NoModifier, Qt::Key_F6, kCmdToggleBookmark},
        {Qt::NoModifier, Qt::Key_F7, kCmdConvertPdf},
        {Qt::NoModifier, Qt::Key_F8, kCmdConvertFromPdf},
        {kCtrl, Qt::Key_Home, kCmdFirstPage},
        {kCtrl, Qt::Key_Insert, kCmdCopy},
        {kShift, Qt::Key_Insert, kCmdPaste},
        {kAlt, Qt::Key_Left, kCmdPrevPage},
        {kCtrl, Qt::Key_Minus, kCmdZoomOut},
        {kCtrl, Qt::Key_Equal, kCmdZoomIn},
        {kAlt, Qt::Key_Right, kCmdNextPage},
        {kCtrlKeypad, Qt::Key_Minus, kCmdZoomOut},
        {kCtrlShift, Qt::Key_W, kToolLine},
        {kCtrl, Qt::Key_X, kCmdCut},
        {kAlt, Qt::Key_X, kCmdFileClose},
        {kCtrlShift, Qt::Key_X, kToolUnderline},
        {kCtrl, Qt::Key_Y, kCmdRedo},
        {kCtrl, Qt::Key_Z, kCmdUndo},
        {kCtrlShift, Qt::Key_Z, kCmdRedo},
    };
    return table;
}

}  // namespace tavro

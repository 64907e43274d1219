#pragma once
// The numbers the page view shares with its tools, layers and frame: the
// document events it adds to the book's code space, virtual-key codes and
// mouse flags as the controllers receive them, and its timers (the command
// ids are in commands/CommandIds.h).
#include <cstdint>
#include <string>

#include "book/BookGeometry.h"
#include "book/DocEvents.h"
#include "commands/CommandIds.h"

// Document events of the page view (the book's header names some of these
// values after their other use in the shared code space).
constexpr int DOC_EVENT_LAYOUT_BEGIN = 13;
constexpr int DOC_EVENT_LAYOUT_END = 14;
constexpr int DOC_EVENT_DOWNLOAD_PROGRESS = 37;
constexpr int DOC_EVENT_DOWNLOAD_TEXT = 38;
constexpr int DOC_EVENT_VIEW_UPDATED = 256;
constexpr int DOC_EVENT_UNDO_BEGIN = 267;
constexpr int DOC_EVENT_UNDO_END = 268;
constexpr int DOC_EVENT_VIEW_ATTACHED = 512;
constexpr int DOC_EVENT_GET_SCROLL_POS = 2048;
constexpr int DOC_EVENT_GET_SCROLL_X = 2049;
constexpr int DOC_EVENT_GET_SCROLL_Y = 2050;
// The document is about to be saved: the view switches to the hand tool.
constexpr int DOC_EVENT_HAND_TOOL = DOC_EVENT_BEFORE_SAVE;
constexpr int DOC_EVENT_CLEAR_UNDO = 2560;
// The link layer's media and page-visibility events.
constexpr int DOC_EVENT_ANIMATION_START = 18;
constexpr int DOC_EVENT_ANIMATION_STOP = 20;
constexpr int DOC_EVENT_SUBTITLE_STEP = 249;
constexpr int DOC_EVENT_MEDIA_END = 250;
constexpr int DOC_EVENT_MEDIA_FRAME = 257;
constexpr int DOC_EVENT_VISIBLE_PAGES_CHANGED = 258;

// Kinds of DOC_EVENT_ANNOTS_CHANGED (the high word of its argument).
constexpr int kAnnotsAdded = 0x10;
constexpr int kAnnotsRemoved = 0x20;
constexpr int kAnnotsChanged = 0x30;
constexpr int kAnnotsSelectAndShow = 0x60;

// Download progress arguments.
constexpr intptr_t kDownloadFinished = 0x7FFFFFFF;
constexpr intptr_t kDownloadFinishedEcho = 0x7FFFFFFE;

namespace tavro {

// The arguments of DOC_EVENT_WINDOW_MOVED.
constexpr intptr_t kFrameMoved = 1;
constexpr intptr_t kViewHidden = 2;
constexpr intptr_t kViewShown = 3;

// The kinds of CanDo.
enum CanDoKind : int { kCanDelete = 1, kCanCopy = 2, kCanCut = 3, kCanPaste = 4, kCanSelectAll = 5, kHasSelection = 6 };

// Context menus by tool.
constexpr int kMenuDefault = 337;
constexpr int kMenuTextSelect = 342;
constexpr int kMenuZoom = 343;
// A screen annotation's media menu.
constexpr int kMenuMedia = 339;

// Virtual-key codes.
enum VirtualKey : unsigned {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
};

// Mouse flags of a mouse message.
enum MouseFlag : unsigned { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

// Modifier state of a key message (the view reads the keyboard itself).
enum KeyModifier : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// One wheel notch.
constexpr int WHEEL_DELTA = 120;

// Timers of the view and the settle delay.
constexpr int kSlideShowTimer = 100;
constexpr int kSettleTimer = 101;
constexpr int kSettleDelayMs = 500;
// Pixels of one scroll line, and the margin EnsureRectVisible keeps.
constexpr int kScrollLine = 20;
constexpr int kRevealMargin = 20;

// Cursor resources of the view.
constexpr int kCursorGrab = 324;
constexpr int kCursorHandTool = 505;

}  // namespace tavro

namespace tavro {

// The messages a pre-translation sees: keys, the typed text, the mouse
// (an in-place editor takes presses before the tool), the focus and
// input-method composition.
constexpr uint32_t WM_KILLFOCUS = 0x008;
constexpr uint32_t WM_GETDLGCODE = 0x087;
constexpr uint32_t WM_KEYDOWN = 0x100;
constexpr uint32_t WM_KEYUP = 0x101;
constexpr uint32_t WM_CHAR = 0x102;
constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x10D;
constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x10E;
constexpr uint32_t WM_IME_COMPOSITION = 0x10F;
constexpr uint32_t WM_MOUSEMOVE = 0x200;
constexpr uint32_t WM_LBUTTONDOWN = 0x201;
constexpr uint32_t WM_LBUTTONUP = 0x202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x203;
// Asks for the caret rectangle of an active editor (into caret).
constexpr uint32_t WM_IME_REQUEST = 0x288;

struct ViewMessage {
    ViewMessage() = default;
    ViewMessage(uint32_t m, unsigned k, unsigned mods) : message(m), key(k), modifiers(mods) {}

    uint32_t message = 0;
    // The virtual-key code; WM_IME_COMPOSITION: the GCS_ kinds it carries;
    // WM_KILLFOCUS: 1 when the new focus keeps an editor open.
    unsigned key = 0;
    unsigned modifiers = 0;  // KeyModifier bits
    // WM_CHAR: the typed text (UTF-16); WM_GETDLGCODE: the text a key
    // would type.
    std::u16string text;
    BookPoint point;     // mouse messages: client coordinates
    unsigned flags = 0;  // mouse messages: MouseFlag bits
    plat::ui::Rect *caret = nullptr;
};

// What a command-update handler says about a command.
struct CmdUI {
    bool enabled = true;
    bool checked = false;
};

}  // namespace tavro

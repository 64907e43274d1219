#pragma once
// The codes of the document event (wParam of the window's document
// message): one code space shared by the book, the views, the main frame,
// the panes, the editors and the workers that hand results back. The
// argument's meaning is the sender's; the send result is 0 unless a code
// gives it a meaning.
#include <cstdint>

// The document message itself: WM_USER + 100.
constexpr uint32_t WM_DOC_EVENT = 0x464;

// Packed arguments of codes 7, 11, 50 and 52: the kind in the high word, the
// item index in the low word (0xFFFF: every item or none).
constexpr intptr_t kDocEventKindMask = intptr_t(0xFFFF0000);
constexpr intptr_t kDocEventIndexMask = 0xFFFF;
constexpr intptr_t kDocEventAllItems = 0xFFFF;
inline intptr_t PackDocEventArg(int kind, int index) {
    return (intptr_t(kind) << 16) | (index < 0 ? kDocEventAllItems : (intptr_t(index) & kDocEventIndexMask));
}

constexpr int DOC_EVENT_SHOW_PAGE = 1;
constexpr int DOC_EVENT_CURRENT_PAGE = 2;
constexpr int DOC_EVENT_SELECTION_CHANGED = 4;
constexpr int DOC_EVENT_THUMBNAIL_READY = 5;
constexpr int DOC_EVENT_DEFERRED = 6;
constexpr int DOC_EVENT_BOOKMARK_CHANGED = 7;
constexpr int DOC_EVENT_PAGE_LEAVE = 8;
constexpr int DOC_EVENT_PAGE_ENTER = 9;
constexpr int DOC_EVENT_GOTO_DEST = 10;
constexpr int DOC_EVENT_ANNOTS_CHANGED = 11;
constexpr int DOC_EVENT_TOOL_CHANGED = 12;
constexpr int DOC_EVENT_SET_VIEW = 15;
constexpr int DOC_EVENT_SHOW_RECT = 16;
constexpr int DOC_EVENT_PAGES_DROPPED = 17;
constexpr int DOC_EVENT_MEDIA_WINDOW = 18;
constexpr int DOC_EVENT_MEDIA_NOTIFY = 20;
constexpr int DOC_EVENT_ACTION = 23;
constexpr int DOC_EVENT_RESTORE_VIEW = 33;
constexpr int DOC_EVENT_RELAYOUT = 34;
constexpr int DOC_EVENT_PRINTED = 41;
constexpr int DOC_EVENT_ACTIVATE = 48;
constexpr int DOC_EVENT_FIRST_PAINT = 49;
constexpr int DOC_EVENT_ATTACHMENTS_CHANGED = 50;
constexpr int DOC_EVENT_LAYERS_CHANGED = 51;
constexpr int DOC_EVENT_REDACTIONS_CHANGED = 52;
constexpr int DOC_EVENT_ANNOT_LIST_RESET = 53;
constexpr int DOC_EVENT_SEARCH_DONE = 54;
constexpr int DOC_EVENT_TEXT_CLICK = 55;
// Posted by render workers when a visible bitmap is in a cache: the view
// repaints the whole window.
constexpr int DOC_EVENT_BITMAPS_READY = 56;
// Posted to the frame that holds the view: run the command lParam (the
// Named action "Find" asks for the find command).
constexpr int DOC_EVENT_FRAME_COMMAND = 57;
constexpr int DOC_EVENT_MEDIA_STATE = 205;
constexpr int DOC_EVENT_ANIMATION_STATE = 206;
// The pen window's: its drawing was cleared (Delete), or committed.
constexpr int DOC_EVENT_PEN_CLEARED = 208;
constexpr int DOC_EVENT_PEN_DONE = 209;
// The pen window's WM_USER + 500 after "Insert": the view fits the width.
constexpr int DOC_EVENT_PEN_FIT_WIDTH = 0x400 + 500;
constexpr int DOC_EVENT_FIELD_FOCUS = 210;
constexpr int DOC_EVENT_APP_MESSAGE = 211;
constexpr int DOC_EVENT_TEST_ACTION = 212;
constexpr int DOC_EVENT_EDITOR_CHANGED = 213;
constexpr int DOC_EVENT_LIST_PICK = 225;
// The form widget layer's: focus the field after a widget, the form
// changed (field index + 1, 0 every field), go to a field by name, switch
// the field highlight (below 100) or the focus frame (100 and above).
constexpr int DOC_EVENT_FOCUS_NEXT_FIELD = 226;
constexpr int DOC_EVENT_FIELD_CHANGED = 227;
constexpr int DOC_EVENT_GOTO_FIELD = 238;
constexpr int DOC_EVENT_FIELD_HIGHLIGHT = 248;
constexpr int DOC_EVENT_MEDIA_COMMAND = 250;
constexpr int DOC_EVENT_MEDIA_STOP = 251;
constexpr int DOC_EVENT_MEDIA_RESUME = 252;
constexpr int DOC_EVENT_MEDIA_PAUSE = 253;
constexpr int DOC_EVENT_MEDIA_PLAY_OR_RESUME = 254;
constexpr int DOC_EVENT_MEDIA_PLAY = 255;
constexpr int DOC_EVENT_TITLE_CHANGED = 256;
constexpr int DOC_EVENT_ANIMATION_FRAME = 257;
constexpr int DOC_EVENT_LINK_REDRAW = 258;
constexpr int DOC_EVENT_WINDOW_MOVED = 260;
constexpr int DOC_EVENT_BATCH_EDIT = 266;
// The document's scripts spent their time and stopped for the session.
constexpr int DOC_EVENT_SCRIPTS_STOPPED = 270;
constexpr int DOC_EVENT_DOC_ATTACHED = 512;
constexpr int DOC_EVENT_DOC_OPENED = 513;
constexpr int DOC_EVENT_OPEN_PENDING = 514;
constexpr int DOC_EVENT_DOC_CLOSED = 1024;
constexpr int DOC_EVENT_BEFORE_CLOSE = 1280;
constexpr int DOC_EVENT_BEFORE_SAVE_PROMPT = 1282;
constexpr int DOC_EVENT_FULL_SCREEN_BEGIN = 1536;
constexpr int DOC_EVENT_FULL_SCREEN_ON = 1537;
constexpr int DOC_EVENT_FULL_SCREEN_END = 1792;
constexpr int DOC_EVENT_FULL_SCREEN_CLOSED = 1793;
// The document is about to be saved: in-place edits are committed (the
// view names it after its own reaction, the switch to the hand tool).
constexpr int DOC_EVENT_BEFORE_SAVE = 2304;
constexpr int DOC_EVENT_SAVED = 2560;
constexpr int DOC_EVENT_BOOK_DESTROYED = 3072;
constexpr int DOC_EVENT_DOC_CHANGED = 3328;
constexpr int DOC_EVENT_CROP_REGION = 3329;
constexpr int DOC_EVENT_EDIT_FONT_COLOR_SHOW = 3344;
constexpr int DOC_EVENT_EDIT_FONT_SIZE_SHOW = 3345;
constexpr int DOC_EVENT_EDIT_FONT_FACE_SHOW = 3346;
constexpr int DOC_EVENT_EDIT_FONT_FACE_SET = 3347;
constexpr int DOC_EVENT_EDIT_FONT_SIZE_SET = 3348;
constexpr int DOC_EVENT_EDIT_FONT_COLOR_SET = 3350;
// The annotation layer's values for the Annotation Edit tab: the ribbon
// tab it brings forward (lParam its id); the selection's text, line and
// fill colour (a COLORREF, -1 mixed), which the colour galleries mark and
// the frame remembers for its colour buttons.
constexpr int DOC_EVENT_SHOW_RIBBON_TAB = 3584;
constexpr int DOC_EVENT_ANNOT_FONT_COLOR_SHOW = 3585;
constexpr int DOC_EVENT_ANNOT_LINE_COLOR_SHOW = 3586;
constexpr int DOC_EVENT_ANNOT_FILL_COLOR_SHOW = 3587;
constexpr int DOC_EVENT_ANNOT_FONT_SIZE_SHOW = 3588;
constexpr int DOC_EVENT_ANNOT_FONT_FACE_SHOW = 3589;
constexpr int DOC_EVENT_ANNOT_OPACITY_SHOW = 3591;
constexpr int DOC_EVENT_ANNOT_EDITOR_FONT_SHOW = 3593;
constexpr int DOC_EVENT_ANNOT_LINE_WIDTH_SHOW = 3600;
constexpr int DOC_EVENT_ANNOT_FONT_FACE_SET = 3601;
constexpr int DOC_EVENT_ANNOT_FONT_SIZE_SET = 3602;
constexpr int DOC_EVENT_ANNOT_LINE_COLOR_SET = 3603;
constexpr int DOC_EVENT_ANNOT_FONT_COLOR_SET = 3604;
constexpr int DOC_EVENT_ANNOT_FILL_COLOR_SET = 3605;
constexpr int DOC_EVENT_ANNOT_NO_FILL_SET = 3606;
constexpr int DOC_EVENT_ANNOT_OPACITY_SET = 3607;
constexpr int DOC_EVENT_ANNOT_OPACITY_STEP = 3608;
constexpr int DOC_EVENT_ANNOT_LINE_WIDTH_SET = 3609;
constexpr int DOC_EVENT_ANNOT_COMMAND_DONE = 3841;

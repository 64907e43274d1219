#pragma once
// The pop-up note window's geometry, apart from any toolkit: its size for
// an author, the 96-dpi sizes it keeps against the view's resolution, where
// its controls go, its sizing corners, and a move kept inside its parent.
#include "shell/SkinGeometry.h"

namespace tavro {

// A new note: 150 + 4 per character of the author, 120 high; never smaller.
constexpr int kPopupNoteMinWidth = 150;
constexpr int kPopupNoteMinHeight = 120;
constexpr int kPopupNoteWidthPerChar = 4;
int PopupNoteWidthFor(int authorLength);

// A size kept at 96 dpi shown at the view's resolution, and back (only
// resolutions above 96 scale).
int ScaleByDpi(int value, int dpi);
int UnscaleByDpi(int value, int dpi);

// The controls of a client area of width x height. The author and date
// share the header row: the date takes what its text needs (dateWidth),
// right-aligned 8 pixels short of the right edge, the author the rest.
struct PopupNoteLayout {
    SkinRect edit;
    SkinRect close;
    SkinRect title;
    SkinRect author;
    SkinRect date;
};
PopupNoteLayout LayoutPopupNote(int width, int height, int dateWidth);

// Header text is white on a background whose red, green and blue are all
// at most 55, black otherwise.
bool HeaderTextIsWhite(int red, int green, int blue);

// The sizing corners: within 20 x 20 pixels of the bottom-right or the
// bottom-left corner of the client area.
enum class PopupNoteCorner { None, BottomRight, BottomLeft };
PopupNoteCorner PopupNoteCornerAt(int width, int height, int x, int y);

// A window rectangle moved back inside its parent's: shifted left or up
// when it sticks out on the right or bottom, then to the left or top edge
// when it sticks out there.
SkinRect KeepInside(SkinRect moving, const SkinRect &parent);

}  // namespace tavro

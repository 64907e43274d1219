#pragma once
// The full-screen window's pop-up buttons: what a skin's "PopupButton-NN"
// sections name, the four built-in scroll buttons, and where a button of
// some size sits in the window by its anchor letters and offsets.
#include <string>
#include <vector>

#include "book/BookGeometry.h"

class CIniFile;

namespace tavro {

struct PopupButtonSpec {
    int command = 0;
    std::string image;      // a skin picture's file name; empty for a built-in one
    int imageId = 0;        // a built-in picture (the scroll buttons)
    char horizontal = 'R';  // L, C or R
    char vertical = 'T';    // T, M or B
    int x = 4, y = 4;
    bool autoHide = false;
};

// Sections "PopupButton-01" to "PopupButton-99" in order, until one lacks
// "Cmd" or "Img"; a command name (the tool bar's names) that resolves to 0 or a "Pos" that does not read
// as two letters and two numbers skips the button. Whether the picture
// loads is the window's to check.
std::vector<PopupButtonSpec> ReadPopupButtons(const CIniFile &skin);
// "%c%c,%d,%d": false unless all four read.
bool ParsePopupPosition(const std::string &text, PopupButtonSpec *spec);
// The scroll buttons 33076-33079 with pictures 354-357.
std::vector<PopupButtonSpec> ScrollPopupButtons();

// The button's top-left in a window of client rectangle `client`.
BookPoint PlacePopupButton(const PopupButtonSpec &spec, BookSize button, const plat::ui::Rect &client);
// Whether a button shows: the page buttons only in page modes, the scroll
// buttons only when the layout passes the window on their axis.
bool PopupButtonShown(int command, bool pageMode, bool wider, bool taller);

}  // namespace tavro

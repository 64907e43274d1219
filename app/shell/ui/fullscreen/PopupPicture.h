#pragma once
// A skin's picture for a pop-up button, kept out of the page window's file
// (which stays clear of the drawing layer).
#include <string>

class CScrollerDlg;

namespace tavro {

// The skin picture of that name on the button at its own size; false when
// it does not load.
bool LoadPopupPicture(CScrollerDlg &popup, const std::string &image);

}  // namespace tavro

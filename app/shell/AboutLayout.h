#pragma once
// The about box's version line and the place of its picture.
#include <string>

#include "ui/core/Geometry.h"

namespace tavro {

// "3, 0, 1, 22" as "Tavro Reader Version 3.0.1.22": blanks removed,
// commas turned into full stops, put into the version line's string.
std::string AboutVersionLine(const std::string &versionText);

// Where the picture of w x h pixels is drawn in a client area of the
// given size: the OK button's right and bottom margins d and a, scaled by
// the smaller of (versionTop - 3a) / h and (client width - 2d) / w,
// centred between the side margins, a pixels from the top.
plat::ui::Rect AboutPictureRect(plat::ui::Size client, plat::ui::Rect okButton, int versionTop, plat::ui::Size picture);

}  // namespace tavro

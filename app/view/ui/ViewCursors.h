#pragma once
// The view's cursors by resource id, drawn here or by
// tools/make-book-cursors.py (our own artwork).
#include <QCursor>

namespace tavro {

// The arrow for ids without a picture.
QCursor ViewCursor(int resource);

}  // namespace tavro

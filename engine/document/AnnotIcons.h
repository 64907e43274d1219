#pragma once
// The built-in icons of note, caret, attachment and sound annotations: each
// a content fragment drawn in its own box that sets its stroke state and
// leaves the fill colour to the caller.
struct AnnotIconSpec {
    const char *name;
    const char *drawing;
    const char *drawing2;  // drawn after a second colour operator; null for most
    double x1, y1, x2, y2;
};

namespace tavro {
// The table's rows, for its tests.
int AnnotIconCount();
const AnnotIconSpec *AnnotIconAt(int i);
}  // namespace tavro

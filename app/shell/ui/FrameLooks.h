#pragma once
// The looks of the theme table: our own colour sets keyed by the table's
// indices, and the look commands of the View tab mapped onto them.
#include <QColor>

class QWidget;

namespace tavro {

struct Look {
    const char *accent, *ribbon, *window, *text;
};

// Null for an index that applies nothing (3) or lies outside the table.
const Look *LookOf(int index);

// The theme index a look command (32900..32915) selects; -1 for a command
// that applies no colour set of its own (32904, 32914, 32915).
int LookIndexOfCommand(int command);
// The themed dialogs' number that follows the look command: 8 for the 2007
// looks, 9 for the 2010 looks, 12 for the 2013 looks; 0 keeps the current one.
int DialogThemeOfCommand(int command);
// The look index of a themed dialog's number (8, 9, 12, 13); -1 for others.
int LookIndexOfDialogTheme(int theme);

// The look's colours on the widget's palette (and its children's): the
// frame's window colour, or for a dialog the lighter ribbon colour.
void ApplyLookPalette(QWidget *widget, const Look &look, bool dialog = false);

// The application's own colours fixed on the widget, so that a look's
// palette on its window does not reach it or its children (the ribbon's
// controls keep the system's colours; only its tab row takes the look).
void KeepApplicationPalette(QWidget *widget);

}  // namespace tavro

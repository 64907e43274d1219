#pragma once
// Appearance streams of form-field widgets, built by the annotation's own
// widget builder with the text written through the update editor's font
// manager. Streams are held in memory (the widget's held appearances) until
// the annotation service writes them into AP; each carries /Generator
// /TAVRO so a later load keeps it.
#include <string>

class PageAnnotation;
class PDFValue;

namespace tavro {

class FormUpdateEditor;

struct WidgetText {
    std::u16string text;  // shown instead of the value when set
    bool haveText = false;
    bool red = false;
};

// What a widget's appearance shows instead of the value: its display text
// (a format action's, say), or the masked session value of a password
// field.
WidgetText ShownWidgetText(const PageAnnotation *widget, bool password, const std::u16string &secret);

// state 1 builds the on-state appearance, 0 the Off appearance, -1 the
// current one (check boxes and radios: both held states are rebuilt and
// the current one follows V). Gives 1 when one was built; 0 for a field
// kind that has none, and for one that shows text while the editor has no
// font manager (the held appearances are then left as they are).
int BuildWidgetAppearance(PageAnnotation *widget, FormUpdateEditor *editor, const PDFValue *fieldDict,
                          const PDFValue *widgetDict, const PDFValue *acroForm, int state, const WidgetText &shown);

}  // namespace tavro

#pragma once
// Appearance streams of form-field widgets: the text of a text field or
// combo box in the field's default-appearance size and colour, the options
// of a list box with the selection marked, the check symbol of a check box
// or radio, the caption of a push button, over the widget's background and
// border. Streams are held in memory (the widget's held appearances) until
// the annotation service writes them into AP; each carries /Generator
// /TAVRO so a later load keeps it.
#include <cstdint>
#include <string>

class FormFieldNode;
class PageAnnotation;
class PDFValue;
class XRefTable;

namespace tavro {

struct WidgetText {
    std::u16string text;  // shown instead of the value when set
    bool haveText = false;
    bool red = false;
};

// state 1 builds the on-state appearance, 0 the Off appearance, -1 the
// current one (check boxes and radios: on when V equals the widget's on
// state; both held states are rebuilt). Gives 1 when one was built.
// flags: the field's Ff as the model holds it.
int BuildWidgetAppearance(PageAnnotation *widget, FormFieldNode *field, int32_t flags, const PDFValue *fieldDict,
                          const PDFValue *widgetDict, const PDFValue *acroForm, int state, const WidgetText &shown);

// A form XObject stream value (BBox 0 0 w h) over the content bytes with
// resources (taken over; none for no resources).
PDFValue MakeFormStream(XRefTable *xref, const std::string &content, double width, double height, PDFValue resources);

}  // namespace tavro

#pragma once
// The properties dialog's write into the document and its undo record: a
// snapshot of what the dialog edits, read from the PDF annotation or taken
// from the model, written back value by value where it differs.
#include <cstdint>
#include <string>
#include <vector>

#include "annotations/layer/AnnotPropertyUndo.h"

class CPDFBook;
class CTavroAnnotation;
class PageAnnotEditor;

namespace tavro {

struct AnnotPropertySnapshot {
    // Colours with red in the low byte, -1 none; the text colour 0 when
    // absent.
    int64_t color = -1, fillColor = -1, textColor = 0, interiorColor = -1;
    int32_t borderStyle = 0;  // the style code plus 1, 0 none
    double borderWidth = 0;
    std::vector<double> dashes;
    double opacity = 1.0;
    std::string startEnding, endEnding;
    std::u16string subject, author;
    // Free text and redaction marks.
    double fontSize = 0;
    // Redaction marks: -1 without Repeat.
    std::u16string overlayText;
    int32_t repeat = -1;
    bool operator==(const AnnotPropertySnapshot &) const = default;
};

// Read from the annotation at index of the selected page; type is the
// model's type code.
AnnotPropertySnapshot CaptureAnnotProperties(PageAnnotEditor &editor, int index, int type);
// The model's values in the same form.
AnnotPropertySnapshot ModelAnnotProperties(const CTavroAnnotation &model);
// current with every value that differs between before and after taken
// from after: what an edit of the model changed, over what the PDF has.
AnnotPropertySnapshot ChangedAnnotProperties(const AnnotPropertySnapshot &current, const AnnotPropertySnapshot &before,
                                             const AnnotPropertySnapshot &after);
// Writes each value of target that differs from the annotation's; model,
// when given, takes the rectangle a new line width or font size left. The
// number of values written.
int WriteAnnotProperties(PageAnnotEditor &editor, int index, int type, const AnnotPropertySnapshot &target,
                         CTavroAnnotation *model);
// The model takes the snapshot's values (undo and redo).
void ModelTakesAnnotProperties(CTavroAnnotation &model, const AnnotPropertySnapshot &snapshot);

}  // namespace tavro

class CUndoAnnotProperties final : public CUndoAnnotSetPropery {
public:
    CUndoAnnotProperties(CPDFBook *book, int page, int32_t annotNumber, int32_t type);
    // Fills snapshot 0 (before) or 1 (after) from the PDF annotation.
    bool Capture(int which);
    // Both answer 1: an annotation no longer there is left alone.
    int Undo() override;
    int Redo() override;
    const tavro::AnnotPropertySnapshot &snapshot(int which) const { return which ? m_after : m_before; }

private:
    bool Apply(const tavro::AnnotPropertySnapshot &snapshot);

    int32_t m_type;
    tavro::AnnotPropertySnapshot m_before, m_after;
};

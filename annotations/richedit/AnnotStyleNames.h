#pragma once
// Style names and kinds the annotation style commands and the page-content
// editor share: a face with its style part written out, and which models
// take a line colour.
#include <string>

class CTavroAnnotation;

// The face with its style part normalised: "Helvetica,Bold" gives
// "Helvetica-Bold", 'Arial,BoldOblique' gives "Arial-BoldItalic", "Times"
// gives "Times-Roman"; a style part that is no known style, or a name
// without one, stays as it is (quotes and spaces around it trimmed).
std::u16string ResolveFontStyleName(const std::u16string &name);

// Whether the line-colour command applies to the model: a model with a
// border width, a highlight, note, underline or strike-out, and an
// attachment or sound while attachments may be edited.
bool AnnotHasLineColor(const CTavroAnnotation *model, bool fileAttachmentsEditable = true);

#pragma once
// What the in-place editor reads from a free text to edit: its rich text
// (RC, else DS and the default appearance with Contents), and the numbers
// of a captured text block.
#include <memory>
#include <string>

class CRichTextDoc;
class DynString;
class PageAnnotation;
class PDFDict;

namespace tavro {

class FontManager;

// The temporary annotation of a text block: an object number no file
// object has, in the generation the appearance builds know as the
// editor's.
constexpr int kTextBlockObjNum = -2;
// More cells than this are not edited (RC comes from documents): the text
// falls back to Contents, cut to this many.
constexpr int kMaxEditedCells = 1 << 18;

// A PDF text string as wide text, CR and CR LF as LF.
std::u16string DecodedText(const DynString *text);
// The edited text of a free text; it always ends with one line feed. The
// caller holds the document lock.
std::unique_ptr<CRichTextDoc> LoadEditedText(PageAnnotation *annot, PDFDict *dict, FontManager *fonts);
// The angle of a baseline (x0, y0, x1, y1) in (-pi, pi]; 0 for a point.
double BaselineAngle(const double *baseline);

}  // namespace tavro

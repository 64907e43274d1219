#pragma once
// The dialogs' work on a book: the header and footer items its records
// hold and their stamping after OK, a watermark record made into a source
// and placed on its pages, the watermarks listed with their records, and
// the previews the dialogs show (stamped on a scratch book, one page
// rendered).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editormodule/stamps/StampDialogRules.h"
#include "editormodule/stamps/WatermarkData.h"

class CPDFBook;

namespace plat {
class Bitmap;
}

namespace tavro::stamps {

// The header and footer items the book's records hold, in record order;
// records that do not read are left out.
HeaderFooterList ReadHeaderFooterItems(CPDFBook &book);
// After OK: the mode's stamps removed, then every item of the mode with a
// format stamped on the pages it applies to. The number of pages stamped.
int ApplyHeaderFooterItems(CPDFBook &book, const HeaderFooterList &items, bool footerMode);

// The record's source object in the book: a text form, an image of the
// file or a page of a PDF file as a form; *width and *height receive the
// box it is placed in (0 for a text form: measured). 0 when it cannot be
// made.
int32_t MakeWatermarkSource(CPDFBook &book, const CWatermarkData &record, double *width, double *height);
// The record as a new watermark on its pages with its settings kept
// beside it: the watermark form's number, or 0.
int32_t StampWatermark(CPDFBook &book, const CWatermarkData &record);
// After OK: a chosen watermark (replacing > 0) goes first, then the
// record is stamped. The new form's number, or 0.
int32_t ApplyWatermarkRecord(CPDFBook &book, const CWatermarkData &record, int32_t replacing);

struct ListedWatermark {
    int32_t form = 0;
    CWatermarkData record;
    std::u16string label;  // "TEXT(1)", "FILE(2)", numbered from 1
};
// The book's watermarks with the records their settings give, in form
// order; one whose settings do not read is listed as a default record.
std::vector<ListedWatermark> ListWatermarks(CPDFBook &book);

// The previews: the scratch book stamped (the mode's earlier stamps, or
// the previous preview watermark, removed first) and the page fitted into
// width by height; null when nothing could be rendered.
std::unique_ptr<plat::Bitmap> RenderHeaderFooterPreview(CPDFBook &scratch, const HeaderFooterList &items, int page,
                                                        int width, int height, bool footerMode);
// *watermark: the previous preview's form on entry (0 none), this one's on
// return.
std::unique_ptr<plat::Bitmap> RenderWatermarkPreview(const CWatermarkData &record, CPDFBook &scratch, int page,
                                                     int width, int height, int32_t *watermark);

}  // namespace tavro::stamps

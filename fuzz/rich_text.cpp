// Rich contents (the XHTML of free-text annotations) over arbitrary bytes:
// read, changed, written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "writer/RichTextDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20) return 0;
    const tavro::DynStringPtr text(DynString::fromBytes(data, static_cast<int>(size)));
    CRichTextDoc doc;
    if (doc.LoadXhtml(nullptr, text.get()) > 0) {
        doc.GetStyleAt(0);
        doc.GetStyleAt(doc.getCount());
        for (int i = 0; i < doc.getStyleCount(); ++i) {
            doc.getStyle(i)->fontSize = 7;
            ParseFontStyleSuffix(doc.getStyle(i), "Times-Bold");
        }
        doc.CompactStyles();
        const tavro::DynStringPtr xhtml(doc.ToXhtml(0, -1));
        // What the writer wrote is XHTML the reader takes.
        CRichTextDoc again;
        if (again.LoadXhtml(nullptr, xhtml.get()) == 0) abort();
        const tavro::DynStringPtr part(doc.ToXhtml(1, doc.getCount() - 1));
        // Edited as the in-place editor does: runs of the text pasted into
        // it, characters typed and deleted, a style in another font.
        const int n = doc.getCount();
        doc.InsertRuns(n / 2, again, again.getCount());
        doc.InsertText(1, u"ab\n", nullptr);
        doc.DeleteChars(size % (doc.getCount() + 1), int(size % 7));
        if (CRichTextStyle *s = doc.GetStyleAt(0)) s->Derive("Courier-Oblique", nullptr);
        const tavro::DynStringPtr edited(doc.ToXhtml(0, -1));
        CRichTextDoc reread;
        if (reread.LoadXhtml(nullptr, edited.get()) == 0) abort();
    }
    return 0;
}

#include "editormodule/stamps/StampHost.h"

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookImageObjects.h"
#include "editormodule/stamps/BookStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpImageCodec.h"

namespace tavro::stamps {

namespace {

bool InMode(const CHeaderFooterData &item, bool footerMode) { return IsHeaderPosition(item.position) != footerMode; }

std::u16string Numbered(const char16_t *kind, int n) { return kind + plat::Utf8ToUtf16(std::to_string(n)) + u")"; }

}  // namespace

HeaderFooterList ReadHeaderFooterItems(CPDFBook &book) {
    HeaderFooterList items;
    for (const auto &[name, xml] : ReadHeaderFooterRecords(book)) {
        auto item = std::make_unique<CHeaderFooterData>();
        if (ReadHeaderFooterXml(xml, item.get()) == 1) items.push_back(std::move(item));
    }
    return items;
}

int ApplyHeaderFooterItems(CPDFBook &book, const HeaderFooterList &items, bool footerMode) {
    RemoveHeaderFooter(book, ModeTag(footerMode));
    int stamped = 0;
    // The other mode's items are on the pages already: only the mode's go
    // in again.
    for (const auto &item : items)
        if (InMode(*item, footerMode) && !item->format.empty())
            stamped += InsertHeaderFooter(book, *item, 1, book.m_pageCount);
    return stamped;
}

int32_t MakeWatermarkSource(CPDFBook &book, const CWatermarkData &record, double *width, double *height) {
    *width = *height = 0;
    const double zoom = ClampZoom(record.zoom) / 100.0;
    if (record.type == kTextWatermark) {
        std::u16string text;
        // The edit's CR LF line breaks become the form's LF.
        for (char16_t c : record.text)
            if (c != u'\r') text += c;
        const char *ps = record.postScriptName ? record.postScriptName->c_str() : nullptr;
        return CreateTextXObject(book, text, RedOf(record.color), GreenOf(record.color), BlueOf(record.color), ps,
                                 record.textAlign, 1, 1, record.fontSize);
    }
    const std::string path = plat::Utf16ToUtf8(record.file);
    if (record.fileType == kPdfFile) {
        double rect[4] = {0, 0, 0, 0};
        const int32_t form = ImportPageAsForm(book, path, record.page, rect, nullptr);
        *width = (rect[2] - rect[0]) * zoom;
        *height = (rect[3] - rect[1]) * zoom;
        return form;
    }
    plat::Status status;
    const std::unique_ptr<plat::Bitmap> image = plat::LoadImageFile(path, &status);
    if (!image) return 0;
    *width = image->GetWidth() * zoom;
    *height = image->GetHeight() * zoom;
    return AddImageFromFile(book, path);
}

namespace {

WatermarkPlacement PlacementOf(const CWatermarkData &record, int pageCount, double width, double height) {
    WatermarkPlacement p;
    if (record.scopeType == 1) {
        p.firstPage = record.scopeStartPage, p.lastPage = record.scopeEndPage;
    } else {
        p.firstPage = 1, p.lastPage = pageCount;
    }
    p.subset = record.scopeSubType;
    p.position = record.vPos * 10 + record.hPos;
    p.rotation = record.rotate;
    p.opacity = record.alpha;
    p.moveX = record.posX;
    p.moveY = record.posY;
    p.width = width;
    p.height = height;
    return p;
}

}  // namespace

int32_t StampWatermark(CPDFBook &book, const CWatermarkData &record) {
    double width = 0, height = 0;
    const int32_t source = MakeWatermarkSource(book, record, &width, &height);
    if (source <= 0) return 0;
    WatermarkPlacement placement = PlacementOf(record, book.m_pageCount, width, height);
    placement.settings = record.ToXml();
    return InsertWatermark(book, source, placement);
}

int32_t ApplyWatermarkRecord(CPDFBook &book, const CWatermarkData &record, int32_t replacing) {
    if (replacing > 0) RemoveWatermark(book, replacing);
    return StampWatermark(book, record);
}

std::vector<ListedWatermark> ListWatermarks(CPDFBook &book) {
    std::map<int32_t, std::string> table;
    ReadWatermarks(book, &table);
    std::vector<ListedWatermark> listed;
    for (const auto &[form, settings] : table) {
        ListedWatermark w;
        w.form = form;
        w.record.FromXml(settings);
        w.label = Numbered(w.record.type == kTextWatermark ? u"TEXT(" : u"FILE(", int(listed.size()) + 1);
        listed.push_back(std::move(w));
    }
    return listed;
}

namespace {

std::unique_ptr<plat::Bitmap> RenderPage(CPDFBook &book, int page, int width, int height) {
    std::unique_ptr<plat::Bitmap> image;
    if (width <= 0 || height <= 0) return nullptr;
    if (!book.RenderThumbnail(page, width, height, false, false, true, &image)) return nullptr;
    return image;
}

}  // namespace

std::unique_ptr<plat::Bitmap> RenderHeaderFooterPreview(CPDFBook &scratch, const HeaderFooterList &items, int page,
                                                        int width, int height, bool footerMode) {
    RemoveHeaderFooter(scratch, ModeTag(footerMode));
    for (const auto &item : items)
        if (!item->format.empty() && item->AppliesToPage(page)) InsertHeaderFooter(scratch, *item, page, page);
    return RenderPage(scratch, page, width, height);
}

std::unique_ptr<plat::Bitmap> RenderWatermarkPreview(const CWatermarkData &record, CPDFBook &scratch, int page,
                                                     int width, int height, int32_t *watermark) {
    if (*watermark > 0) RemoveWatermark(scratch, *watermark);
    *watermark = 0;
    double w = 0, h = 0;
    const int32_t source = MakeWatermarkSource(scratch, record, &w, &h);
    if (source <= 0) return nullptr;
    const int32_t form = InsertWatermark(scratch, source, PlacementOf(record, scratch.m_pageCount, w, h));
    if (form <= 0) return nullptr;
    *watermark = form;
    return RenderPage(scratch, page, width, height);
}

}  // namespace tavro::stamps

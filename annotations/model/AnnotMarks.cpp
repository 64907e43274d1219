#include "annotations/model/AnnotMarks.h"

#include <strings.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <new>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/AnnotXml.h"
#include "annotations/model/FileTypeIcons.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpGraphics.h"

namespace {

constexpr int kStringSubjectBase = 3500;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr double kPointsPerInch = 72;
constexpr double kNoteSide = 36;
// A redaction mark's rectangle stands this far outside its area.
constexpr double kRedactMargin = 1;
constexpr int kRedactOpacity = 50;
constexpr int kTypewriterLineHeight = 120;
constexpr const char16_t *kKoreanFont = u"\uB9D1\uC740 \uACE0\uB515";  // the Korean UI font files name
constexpr const char16_t *kLatinFont = u"Helvetica";
constexpr size_t kLangChars = 64;

void KindDefaults(CTavroAnnotation *m, int type, uint32_t color) {
    m->type = type;
    m->color = color;
    m->opacity = 100;
    m->subject = AnnotString(kStringSubjectBase + type);
}

void NormalizeRect(double *r) {
    if (r[0] > r[2]) std::swap(r[0], r[2]);
    if (r[1] > r[3]) std::swap(r[1], r[3]);
}

// The Windows language id's primary language 0x12 is Korean.
bool SystemLanguageIsKorean() {
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(name);
        if (v && *v) return strncasecmp(v, "ko", 2) == 0;
    }
    return false;
}

// The stamp's pivot-turned point of a dragged source.
void TurnAboutPivot(const DragDropInfo &d, const plat::ui::Rect &r, int *x, int *y) {
    int p = 50, q = 50;
    if (d.hotSpot >= 0) {
        p = d.hotSpot & 0xFF;
        q = (d.hotSpot >> 8) & 0xFF;
    }
    const double px = r.left + r.width() * p / 100.0, py = r.top + r.height() * q / 100.0;
    double a = -double(d.angle);
    a = std::fmod(a, 360);
    if (a <= -180) a += 360;
    if (a > 180) a -= 360;
    a *= M_PI / 180;
    const double dx = *x - px, dy = *y - py;
    *x = int(dx * std::cos(a) - dy * std::sin(a) + px);
    *y = int(dx * std::sin(a) + dy * std::cos(a) + py);
}

}  // namespace

std::u16string DefaultFreeTextFont() {
    char lang[kLangChars] = "";
    ReadSettingString("Lang", lang, sizeof lang);
    bool korean = lang[0] ? strcasecmp(lang, "kor") == 0 : SystemLanguageIsKorean();
    return korean ? kKoreanFont : kLatinFont;
}

// --- sticky note

CTavroStickyNoteAnnot::CTavroStickyNoteAnnot(double x, double y) : noteX(x), noteY(y) {
    KindDefaults(this, kAnnotStickyNote, kYellow);
    rect[0] = x;
    rect[1] = y;
    rect[2] = x + kNoteSide;
    rect[3] = y + kNoteSide;
}

void CTavroStickyNoteAnnot::GetPixelSize(CPDFBook *, int *width, int *height) {
    const double s = tavro::ViewSettings().DeviceResolution.load() / kPointsPerInch;
    *width = tavro::RoundPixels(iconWidth * s);
    *height = tavro::RoundPixels(iconHeight * s);
}

bool CTavroStickyNoteAnnot::MoveBy(double dx, double dy) {
    if (!CTavroAnnotation::MoveBy(dx, dy)) return false;
    noteX += dx;
    noteY += dy;
    return true;
}

int CTavroStickyNoteAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    xmlNodePtr note = tavro::XmlAppendChild(doc, e, "StickyNote");
    tavro::XmlSetDouble(note, "x", noteX);
    tavro::XmlSetDouble(note, "y", noteY);
    xmlNodePtr icon = tavro::XmlAppendChild(doc, note, "Icon");
    tavro::XmlSetInt(icon, "sq", iconNumber);
    tavro::XmlSetInt(icon, "hotspotX", hotSpotX);
    tavro::XmlSetInt(icon, "hotspotY", hotSpotY);
    tavro::XmlSetInt(icon, "w", iconWidth);
    tavro::XmlSetInt(icon, "h", iconHeight);
    return 1;
}

int CTavroStickyNoteAnnot::ReadXml(xmlNodePtr e) {
    const int result = CTavroAnnotation::ReadXml(e);
    xmlNodePtr note = tavro::XmlFirstChild(e, "StickyNote");
    if (!note) return result;
    tavro::XmlReadDouble(note, "x", &noteX);
    tavro::XmlReadDouble(note, "y", &noteY);
    if (xmlNodePtr icon = tavro::XmlFirstChild(note, "Icon")) {
        iconNumber = tavro::XmlGetInt(icon, "sq");
        hotSpotX = tavro::XmlGetInt(icon, "hotspotX");
        hotSpotY = tavro::XmlGetInt(icon, "hotspotY");
        iconWidth = tavro::XmlGetInt(icon, "w");
        iconHeight = tavro::XmlGetInt(icon, "h");
    }
    return result;
}

// --- icon kinds

CTavroIconAnnot::CTavroIconAnnot(int kind, double x0, double y0, double x1, double y1) {
    KindDefaults(this, kind, kRed);
    rect[0] = x0;
    rect[1] = y0;
    rect[2] = x1;
    rect[3] = y1;
    NormalizeRect(rect);
}

CTavroFileAttachAnnot::CTavroFileAttachAnnot(double x0, double y0, double x1, double y1)
    : CTavroIconAnnot(kAnnotFileAttach, x0, y0, x1, y1) {}

CTavroSoundAnnot::CTavroSoundAnnot(double x0, double y0, double x1, double y1)
    : CTavroIconAnnot(kAnnotSound, x0, y0, x1, y1) {}

void CTavroFileAttachAnnot::GetPixelSize(CPDFBook *book, int *width, int *height) {
    const int size = tavro::AttachmentIconSettings().iconSize;
    if (selfDrawn && size > 0) {
        *width = *height = size;
        return;
    }
    CTavroAnnotation::GetPixelSize(book, width, height);
}

void CTavroFileAttachAnnot::DropCachedImage(CPDFBook *book) {
    CTavroAnnotation::DropCachedImage(book);
    fileTypeIcon.reset();
}

void CTavroFileAttachAnnot::DrawOnPage(CPDFBook *book, plat::Graphics *g, double resolution) {
    if (opacity < 1 || !g || !book) return;
    if (!IsNoZoom() || !selfDrawn) {
        CTavroAnnotation::DrawOnPage(book, g, resolution);
        return;
    }
    const tavro::FileAttachmentIconSettings &s = tavro::AttachmentIconSettings();
    plat::Bitmap *picture = s.iconType == 0 ? nullptr : s.picture.get();
    std::unique_ptr<plat::Bitmap> temporary;
    int shownOpacity = opacity;
    const std::string path = plat::Utf16ToUtf8(filePath);
    if (s.iconType > 1) {
        if (s.overlayType == 2) {
            if (!fileTypeIcon && !path.empty() && tavro::HasFileTypeIconProvider()) {
                plat::Bitmap *appearance = GetCachedImage(book, true, 100, 0, false);
                if (appearance)
                    fileTypeIcon = MakeFileTypeIconBitmap(opacity, appearance, path);
                else
                    temporary = MakeFileTypeIconBitmap(100, s.picture.get(), path);
            }
            if (fileTypeIcon) {
                picture = fileTypeIcon.get();
                // The opacity is inside the picture already.
                shownOpacity = 100;
            } else if (temporary) {
                picture = temporary.get();
            }
        } else {
            if (!fileTypeIcon && !path.empty())
                fileTypeIcon = MakeFileTypeIconBitmap(100, s.overlayType == 1 ? s.picture.get() : nullptr, path);
            if (fileTypeIcon) picture = fileTypeIcon.get();
        }
    }
    if (!picture) {
        CTavroAnnotation::DrawOnPage(book, g, resolution);
        return;
    }
    if (resolution <= 0) resolution = tavro::RendererResolution(book);
    int w = 0, h = 0;
    GetPixelSize(book, &w, &h);
    const AnnotPointF anchor = GetAnchorPoint(book);
    const tavro::BookPoint p = book->PagePointToImage(page, anchor.x, anchor.y, resolution);
    const plat::InterpolationMode mode = g->GetInterpolationMode();
    const plat::SmoothingMode smoothing = g->GetSmoothingMode();
    g->SetInterpolationMode(plat::InterpolationModeHighQuality);
    g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    const int r = tavro::ViewRotation(book);
    const plat::Matrix saved = g->GetTransform();
    int boxX = p.x, boxY = p.y;
    if (r != 0 && (flags & kAnnotFlagNoRotate)) {
        tavro::TranslateWorld(g, p.x, p.y);
        tavro::RotateWorld(g, 360 - r);
        boxX = boxY = 0;
        if ((r / 90) % 2) std::swap(w, h);
    }
    const int pw = picture->GetWidth(), ph = picture->GetHeight();
    const double scale = std::min(double(w) / pw, double(h) / ph);
    const int dw = int(pw * scale), dh = int(ph * scale);
    const plat::ui::Rect dest{boxX + (w - dw) / 2, boxY + (h - dh) / 2, boxX + (w - dw) / 2 + dw,
                              boxY + (h - dh) / 2 + dh};
    tavro::DrawWithOpacity(g, picture, dest, shownOpacity);
    g->SetTransform(saved);
    g->SetInterpolationMode(mode);
    g->SetSmoothingMode(smoothing);
}

// --- stamp

CTavroStampAnnot::CTavroStampAnnot(double x1, double y1, double x2, double y2, double width)
    : CTavroBoxShapeAnnot(width, x1, y1, x2, y2) {
    KindDefaults(this, kAnnotStamp, kRed);
    color = uint32_t(-1);
}

bool CTavroStampAnnot::HasBorderWidth() const { return stampName == kStickerStamp && brem; }

int CTavroStampAnnot::GetVariant() const {
    if (stampName == kImageStamp) return 1;
    if (stampName == kFormStamp) return 2;
    if (stampName == kLinkBackground) return 3;
    if (stampName == kStickerStamp) {
        if (brem) return brem->action == u"Zoom" ? 5 : 4;
        if (dragDrop) return 6;
    }
    return 0;
}

int CTavroStampAnnot::HitTest(CPDFBook *book, int x, int y) {
    if (dragDrop && dragDrop->type == 0 && dragDrop->angle != 0)
        TurnAboutPivot(*dragDrop, DeviceRectOf(book, rect), &x, &y);
    return BoxHitTest(book, x, y, kHitBody);
}

int CTavroStampAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    xmlNodePtr stamp = tavro::XmlAppendChild(doc, e, "Stamp");
    WriteBoxAttributes(stamp);
    tavro::XmlSetText(tavro::XmlAppendChild(doc, stamp, "ImgFile"), "Filepath", imageFile);
    return 1;
}

int CTavroStampAnnot::ReadXml(xmlNodePtr e) {
    const int result = CTavroAnnotation::ReadXml(e);
    xmlNodePtr stamp = tavro::XmlFirstChild(e, "Stamp");
    if (!stamp) return result;
    ReadBoxAttributes(stamp);
    if (xmlNodePtr img = tavro::XmlFirstChild(stamp, "ImgFile")) imageFile = tavro::XmlGetText(img, "Filepath");
    return result;
}

// --- redaction mark

CTavroRedactAnnot::CTavroRedactAnnot(double x1, double y1, double x2, double y2)
    : CTavroBoxShapeAnnot(1.0, x1, y1, x2, y2) {
    KindDefaults(this, kAnnotRedact, kRed);
    fillColor = int32_t(kYellow);
    opacity = kRedactOpacity;
    rect[0] -= kRedactMargin;
    rect[1] -= kRedactMargin;
    rect[2] += kRedactMargin;
    rect[3] += kRedactMargin;
}

int CTavroRedactAnnot::HitTest(CPDFBook *book, int x, int y) {
    return BoxHitTest(book, x, y, fillColor != -1 ? kHitBody : kHitNone);
}

int CTavroRedactAnnot::CopyFrom(const CTavroAnnotation *other) {
    CTavroAnnotation::CopyFrom(other);
    if (const auto *r = dynamic_cast<const CTavroRedactAnnot *>(other)) {
        markColor = r->markColor;
        overlayTextColor = r->overlayTextColor;
        overlayFontSize = r->overlayFontSize;
        overlayText = r->overlayText;
        repeat = r->repeat;
    }
    return 1;
}

int CTavroRedactAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    xmlNodePtr r = tavro::XmlAppendChild(doc, e, "Redact");
    WriteBoxAttributes(r);
    tavro::XmlSetText(r, "overlaytext", overlayText);
    tavro::XmlSetColor(r, "blackmarktextcolor", overlayTextColor & 0xFFFFFF);
    tavro::XmlSetDouble(r, "blackmarkfontsize", overlayFontSize);
    tavro::XmlSetColor(r, "blackmarkclor", markColor < 0 ? -1 : int64_t(markColor & 0xFFFFFF));
    tavro::XmlSetBool(r, "repeat", repeat != 0);
    return 1;
}

int CTavroRedactAnnot::ReadXml(xmlNodePtr e) {
    const int result = CTavroAnnotation::ReadXml(e);
    xmlNodePtr r = tavro::XmlFirstChild(e, "Redact");
    if (!r) return result;
    ReadBoxAttributes(r);
    overlayText = tavro::XmlGetText(r, "overlaytext");
    int64_t t[3];
    if (tavro::XmlGetTriple(r, "blackmarktextcolor", t)) overlayTextColor = tavro::ColorFromTriple(t);
    tavro::XmlReadDouble(r, "blackmarkfontsize", &overlayFontSize);
    if (tavro::XmlGetTriple(r, "blackmarkclor", t) &&
        std::all_of(t, t + 3, [](int64_t v) { return v >= 0 && v <= 255; }))
        markColor = int32_t(tavro::ColorFromTriple(t));
    repeat = tavro::XmlGetBool(r, "repeat") ? 1 : 0;
    return result;
}

// --- free text

CTavroFreeTextAnnot::CTavroFreeTextAnnot(double width, int typewriterFlag, double x1, double y1, double x2, double y2)
    : CTavroBoxShapeAnnot(typewriterFlag ? 0 : width, x1, y1, x2, y2), typewriter(typewriterFlag) {
    KindDefaults(this, kAnnotFreeText, kRed);
    NormalizeRect(shape);
    std::copy(shape, shape + 4, rect);
    if (!typewriter) {
        rect[0] -= lineWidth / 2;
        rect[1] -= lineWidth / 2;
        rect[2] += lineWidth / 2;
        rect[3] += lineWidth / 2;
    }
    fontName = DefaultFreeTextFont();
}

void CTavroFreeTextAnnot::SetFontName(const std::u16string &given) {
    if (!given.empty()) fontName = given;
}

int CTavroFreeTextAnnot::HitTest(CPDFBook *book, int x, int y) { return BoxHitTest(book, x, y, kHitBody); }

int CTavroFreeTextAnnot::CopyFrom(const CTavroAnnotation *other) {
    CTavroAnnotation::CopyFrom(other);
    if (const auto *f = dynamic_cast<const CTavroFreeTextAnnot *>(other)) {
        typewriter = f->typewriter;
        textColor = f->textColor;
        fontSize = f->fontSize;
        lineHeight = (f->typewriter && f->lineHeight == 0) ? kTypewriterLineHeight : f->lineHeight;
        SetFontName(f->fontName);
    }
    return 1;
}

int CTavroFreeTextAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    xmlNodePtr f = tavro::XmlAppendChild(doc, e, "FreeText");
    WriteBoxAttributes(f);
    tavro::XmlSetBool(f, "typewriter", typewriter != 0);
    tavro::XmlSetColor(f, "textcolor", textColor & 0xFFFFFF);
    tavro::XmlSetDouble(f, "fontsize", fontSize);
    tavro::XmlSetText(f, "fontname", fontName);
    tavro::XmlSetInt(f, "lineheight", lineHeight);
    tavro::XmlSetBool(f, "text-underline", underline != 0);
    tavro::XmlSetBool(f, "text-strikeout", strikeOut != 0);
    tavro::XmlSetInt(f, "text-align", typewriter ? 0 : textAlign);
    return 1;
}

int CTavroFreeTextAnnot::ReadXml(xmlNodePtr e) {
    const int result = CTavroAnnotation::ReadXml(e);
    xmlNodePtr f = tavro::XmlFirstChild(e, "FreeText");
    if (!f) return result;
    ReadBoxAttributes(f);
    typewriter = tavro::XmlGetBool(f, "typewriter") ? 1 : 0;
    int64_t t[3];
    if (tavro::XmlGetTriple(f, "textcolor", t)) textColor = tavro::ColorFromTriple(t);
    tavro::XmlReadDouble(f, "fontsize", &fontSize);
    fontName = tavro::XmlGetText(f, "fontname");
    lineHeight = tavro::XmlGetInt(f, "lineheight");
    underline = tavro::XmlGetBool(f, "text-underline") ? 1 : 0;
    strikeOut = tavro::XmlGetBool(f, "text-strikeout") ? 1 : 0;
    textAlign = typewriter ? 0 : tavro::XmlGetInt(f, "text-align");
    return result;
}

// --- factories

std::unique_ptr<CTavroFileAttachAnnot> NewFileAttachModel(double x0, double y0, double x1, double y1) {
    return std::unique_ptr<CTavroFileAttachAnnot>(new (std::nothrow) CTavroFileAttachAnnot(x0, y0, x1, y1));
}

std::unique_ptr<CTavroSoundAnnot> NewSoundModel(double x0, double y0, double x1, double y1) {
    return std::unique_ptr<CTavroSoundAnnot>(new (std::nothrow) CTavroSoundAnnot(x0, y0, x1, y1));
}

std::unique_ptr<CTavroStampAnnot> NewStampModel(double x1, double y1, double x2, double y2, double lineWidth) {
    return std::unique_ptr<CTavroStampAnnot>(new (std::nothrow) CTavroStampAnnot(x1, y1, x2, y2, lineWidth));
}

std::unique_ptr<CTavroFreeTextAnnot> NewFreeTextModel(double lineWidth, int typewriter, double x1, double y1, double x2,
                                                      double y2) {
    return std::unique_ptr<CTavroFreeTextAnnot>(new (std::nothrow)
                                                    CTavroFreeTextAnnot(lineWidth, typewriter, x1, y1, x2, y2));
}

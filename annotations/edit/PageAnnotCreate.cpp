// New annotations on the selected page: the dictionary with the program's
// defaults, adding it to the page's Annots and annotation list, and one
// creator per kind the application makes (text markup from a selection,
// notes, boxes, stamps, attachments, sounds, pop-ups and replies).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/EditorValues.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/PDFDate.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotIcons.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "geometry/PlaneGeometry.h"
#include "text/TextSelection.h"
#include "writer/Encoders.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

using tavro::DocumentLock;
using tavro::RefTo;
using tavro::ScopedValue;

namespace {

constexpr uint32_t kPrintFlags = AnnotPrint;
// Print, NoZoom, NoRotate: icons that keep their size on the page.
constexpr uint32_t kIconFlags = AnnotPrint | AnnotNoZoom | AnnotNoRotate;
constexpr double kColorScale = 255.0;
// The caret's height against its line, and its icon's proportions.
constexpr double kCaretHeightShare = 0.6751;
constexpr double kCaretIconWidth = 13.73;
constexpr double kCaretIconHeight = 12;
constexpr double kCaretDrop = 1.5;
// Text markup grows by this much around its text.
constexpr double kMarkupMargin = 1;
constexpr const char *kDefaultFont = "Helvetica";
constexpr const char *kDefaultFontResource = "Helv";
constexpr double kDefaultFontSize = 12;

double Component(int c) { return c < 0 ? -1 : std::min(c, 255) / kColorScale; }

PDFValue DateValue(DynString *date) {
    PDFValue v;
    v.initString(date);
    return v;
}

bool IsOneOf(const char *name, std::initializer_list<const char *> names) {
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return std::string_view(name) == n; });
}

TFPoint Add(TFPoint a, TFPoint b, double s = 1) { return {a.x + s * b.x, a.y + s * b.y}; }

// The corners of a box in the order QuadPoints takes them.
std::vector<TFPoint> OrderQuadCorners(const TOrientedBox &box, bool vertical, bool link) {
    const TFPoint c0{box.x1, box.y1}, h{box.hx, box.hy}, v{box.vx, box.vy};
    const TFPoint c1 = Add(c0, h), c2 = Add(c1, v), c3 = Add(c0, v);
    if (vertical) return link ? std::vector<TFPoint>{c2, c3, c0, c1} : std::vector<TFPoint>{c1, c0, c2, c3};
    if (IsLeftOfEdge(c0, c1, c2)) return {c3, c2, c0, c1};
    return link ? std::vector<TFPoint>{c1, c0, c3, c2} : std::vector<TFPoint>{c2, c3, c1, c0};
}

void Bounds(const std::vector<TFPoint> &points, double *box) {
    box[0] = box[1] = HUGE_VAL;
    box[2] = box[3] = -HUGE_VAL;
    for (const TFPoint &p : points) {
        box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
    }
}

}  // namespace

PDFValue *PageAnnotEditor::NewAnnotDict(PDFValue *dict, XRefTable *xref, const char *subtype, uint32_t flags,
                                        const std::u16string &contents, const std::u16string &subject,
                                        const DynString *author, double x0, double y0, double x1, double y1, double r,
                                        double g, double b, double opacity) {
    PDFDict *d = dict->getDict();
    const std::string kind = subtype ? subtype : "";
    d->set("Type", tavro::NameValue("Annot"));
    d->set("Subtype", tavro::NameValue(kind.c_str()));
    d->set("F", tavro::IntValue(int32_t(flags & ~uint32_t(AnnotModified))));
    const bool zero = x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0;
    if (!zero && x0 == x1 && y0 == y1) x1 = x0 + 1, y1 = y0 + 1;
    const double rect[4] = {x0, y0, x1, y1};
    d->set("Rect", tavro::MakeRealArray(xref, rect, 4));
    const bool hasColor = r >= 0 && g >= 0 && b >= 0;
    const double rgb[3] = {r, g, b};
    if (kind == "FreeText") {
        DynString *da =
            DynString::format("{0:.3g} {1:.3g} {2:.3g} rg", hasColor ? r : 0, hasColor ? g : 0, hasColor ? b : 0);
        da->appendCStr(" /");
        da->appendCStr(kDefaultFontResource);
        da->appendFormat(" {0:d} Tf", int(kDefaultFontSize));
        PDFValue v;
        d->set("DA", *v.initString(da));
        auto *fonts = dynamic_cast<tavro::FontManager *>(m_updateEditor ? m_updateEditor->GetFontManager() : nullptr);
        if (fonts) fonts->SelectFont(kDefaultFont, "PDFDocEncoding", kDefaultFontResource);
    } else if (hasColor) {
        if (kind == "Widget" || kind == "Screen") {
            PDFValue mk;
            mk.initDict(xref);
            mk.getDict()->set("BC", tavro::MakeRealArray(xref, rgb, 3));
            d->set("MK", mk);
        } else {
            d->set(kind == "Redact" ? "OC" : "C", tavro::MakeRealArray(xref, rgb, 3));
        }
    }
    if (kind == "Widget") return dict;
    if (opacity != 1) d->set("CA", tavro::RealValue(opacity));
    DynString *now = CurrentPDFDateString();
    d->set("CreationDate", DateValue(DynString::fromCopy(now)));
    d->set("M", DateValue(now));
    if (!subject.empty()) d->set(kind == "Screen" ? "T" : "Subj", tavro::TextStringValue(subject));
    if (kind == "Link") return dict;
    if (!contents.empty()) d->set("Contents", tavro::TextStringValue(contents));
    if (kind == "Screen") return dict;
    if (author && author->getLength() > 0) {
        PDFValue t;
        d->set("T", *t.initString(DynString::fromCopy(author)));
    }
    return dict;
}

PageAnnotation *PageAnnotEditor::AddAnnotToPage(XPDObjBase *obj, int page, int position) {
    DocCatalog *catalog = m_document ? m_document->getCatalog() : nullptr;
    if (!obj || !obj->value.isDict() || !catalog || page < 1 || page > catalog->getPageCount()) return nullptr;
    DocPage *p = catalog->getPage(page);
    const ObjRef *pageRef = catalog->getPageRef(page);
    if (!p || !pageRef) return nullptr;
    PDFValue pageLink;
    obj->value.getDict()->set("P", *pageLink.initRef(pageRef->num, pageRef->gen));
    XPDObjBase *annots = GetPageAnnotsArray(page);
    PageAnnotationList *list = p->getAnnotList(true);
    if (!annots || !annots->value.isArray() || !list) return nullptr;
    PDFArray *array = annots->value.getArray();
    // Where the new entry goes: -1 the end, 0 the front, else after the
    // entry of that object (the end when none names it).
    int at = array->getLength();
    if (position == 0) {
        at = 0;
    } else if (position > 0) {
        for (int i = 0; i < array->getLength(); ++i)
            if (array->at(i).isReference() && array->at(i).getRefNum() == position) {
                at = i + 1;
                break;
            }
    }
    array->insert(at, RefTo(obj));
    auto made =
        std::make_unique<PageAnnotation>(m_document, &obj->value, ObjRef{obj->srcNum, obj->srcGen}, page, false);
    int listAt = list->getCount();
    if (position == 0) {
        listAt = 0;
    } else if (position > 0) {
        for (int i = 0; i < list->getCount(); ++i)
            if (list->getAnnot(i)->ref.num == position) {
                listAt = i + 1;
                break;
            }
    }
    PageAnnotation *annot = list->addAnnot(listAt, std::move(made));
    if (annot->isSubtype("Widget")) list->hasWidgets = 1;
    if (!(annot->flags & (AnnotHidden | AnnotNoView))) RefreshAppearance(annot, obj, 1);
    return annot;
}

XPDObjBase *PageAnnotEditor::CreateAnnotOnPage(PDFValue dict, int page, int position) {
    ScopedValue held;
    held.get() = dict;
    if (!m_document || !m_document->isOk() || !m_writer || !m_currentList) return nullptr;
    PDFValue value = held.release();
    XPDObjBase *obj = m_writer->NewObjectFrom(&value);
    if (!obj) return nullptr;
    if (!AddAnnotToPage(obj, page, position)) {
        m_writer->DeleteObject(RefTo(obj));
        return nullptr;
    }
    return obj;
}

int PageAnnotEditor::FinishCreation(PDFValue dict, int position) {
    XPDObjBase *obj = CreateAnnotOnPage(dict, m_currentPage, position);
    return obj ? obj->srcNum : 0;
}

int PageAnnotEditor::CreateTextMarkupAnnot(const char *kind, std::unique_ptr<CTextSelection> selection, int r, int g,
                                           int b, const std::u16string &contents, const std::u16string &subject,
                                           double opacity) {
    if (!m_document || !m_document->isOk() || !m_currentList || !selection || !tavro::AllFinite({opacity})) return 0;
    DocumentLock docLock(*m_document);
    const std::string name = kind && IsOneOf(kind, {"Underline", "Squiggly", "StrikeOut", "Caret", "Redact", "Link",
                                                    "Screen", "Blind", "Highlight"})
                                 ? kind
                                 : "Highlight";
    const bool caret = name == "Caret", link = name == "Link";
    const bool exact = name == "Redact" || name == "Blind";
    std::vector<double> quadPoints;
    std::vector<TFPoint> all;
    double rd = 0;
    if (caret) {
        if (selection->quads.empty()) return 0;
        const TOrientedBox &box = selection->quads.back();
        const double L = std::hypot(box.vx, box.vy), along = std::hypot(box.hx, box.hy);
        // No caret over a box without height or width (its direction is
        // not defined).
        if (!(L > 0) || !(along > 0) || !tavro::AllFinite({L, along, box.x1, box.y1})) return 0;
        const TFPoint u{box.vx / L, box.vy / L}, dir{box.hx / along, box.hy / along};
        const double H = kCaretHeightShare * L, W = H * kCaretIconWidth / kCaretIconHeight;
        TFPoint base = Add(Add({box.x1, box.y1}, {box.hx, box.hy}), dir, -W / 2);
        base = Add(base, u, -kCaretDrop);
        const TFPoint bw = Add(base, dir, W), bwh = Add(bw, u, H), bh = Add(base, u, H);
        all = {base, bw, bwh, bh};
        const std::vector<TFPoint> order = IsLeftOfEdge(base, bw, bwh) ? std::vector<TFPoint>{bh, bwh, base, bw}
                                                                       : std::vector<TFPoint>{bwh, bh, bw, base};
        for (const TFPoint &p : order) quadPoints.insert(quadPoints.end(), {p.x, p.y});
        rd = H / kCaretIconHeight;
    } else {
        for (size_t i = 0; i < selection->quads.size(); ++i) {
            const bool vertical = i < selection->quadVertical.size() && selection->quadVertical[i];
            for (const TFPoint &p : OrderQuadCorners(selection->quads[i], vertical, link)) {
                quadPoints.insert(quadPoints.end(), {p.x, p.y});
                all.push_back(p);
            }
        }
    }
    selection.reset();
    if (all.empty()) return 0;
    for (double v : quadPoints)
        if (!std::isfinite(v)) return 0;
    double box[4];
    Bounds(all, box);
    if (!exact) box[0] -= kMarkupMargin, box[1] -= kMarkupMargin, box[2] += kMarkupMargin, box[3] += kMarkupMargin;
    XRefTable *xref = m_document->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    NewAnnotDict(&dict, xref, name.c_str(), kPrintFlags, contents, subject, m_defaultAuthor.get(), box[0], box[1],
                 box[2], box[3], Component(r), Component(g), Component(b), opacity);
    const int rotation = PageRotation(m_currentPage);
    if (!exact && rotation != 0) dict.getDict()->set("Rotate", tavro::IntValue(rotation));
    dict.getDict()->set("QuadPoints", tavro::MakeRealArray(xref, quadPoints.data(), int(quadPoints.size())));
    if (caret) {
        const double margins[4] = {rd, rd, rd, rd};
        dict.getDict()->set("RD", tavro::MakeRealArray(xref, margins, 4));
    }
    return FinishCreation(dict, -1);
}

int PageAnnotEditor::CreateIconAnnot(const char *subtype, const char *icon, int r, int g, int b,
                                     const std::u16string &contents, const std::u16string &subject, double x, double y,
                                     double opacity, PDFValue *dictOut) {
    const AnnotIconSpec *spec = PageAnnotation::findIconSpec(icon);
    const double w = spec->x2 - spec->x1, h = spec->y2 - spec->y1;
    XRefTable *xref = m_document->getXRef();
    dictOut->initDict(xref);
    NewAnnotDict(dictOut, xref, subtype, kIconFlags, contents, subject, m_defaultAuthor.get(), x, y - h, x + w, y,
                 Component(r), Component(g), Component(b), opacity);
    dictOut->getDict()->set("Name", tavro::NameValue(icon));
    return 1;
}

bool PageAnnotEditor::CanCreate(std::initializer_list<double> numbers) const {
    return m_document && m_document->isOk() && m_currentList && m_writer && tavro::AllFinite(numbers);
}

int PageAnnotEditor::CreateNoteAnnot(int r, int g, int b, const std::u16string &contents, const std::u16string &subject,
                                     double x, double y, double opacity) {
    if (!CanCreate({x, y, opacity})) return 0;
    DocumentLock docLock(*m_document);
    PDFValue dict;
    CreateIconAnnot("Text", "Comment", r, g, b, contents, subject, x, y, opacity, &dict);
    return FinishCreation(dict, -1);
}

int PageAnnotEditor::CreateBoxAnnot(const char *subtype, int r, int g, int b, const std::u16string &contents,
                                    const std::u16string &subject, double x0, double y0, double x1, double y1,
                                    double opacity) {
    if (!subtype || !*subtype || !CanCreate({x0, y0, x1, y1, opacity})) return 0;
    DocumentLock docLock(*m_document);
    const std::string kind = subtype;
    XRefTable *xref = m_document->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    NewAnnotDict(&dict, xref, subtype, kind == "Text" ? kIconFlags : kPrintFlags, contents, subject,
                 m_defaultAuthor.get(), std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                 Component(r), Component(g), Component(b), opacity);
    const int rotation = PageRotation(m_currentPage);
    if (IsOneOf(subtype, {"FreeText", "Redact", "Blind"}) && rotation != 0)
        dict.getDict()->set("Rotate", tavro::IntValue(rotation));
    return FinishCreation(dict, -1);
}

int PageAnnotEditor::CreateImageStamp(int32_t handle, const std::u16string &contents, const std::u16string &subject,
                                      double x0, double y0, double x1, double y1, double opacity) {
    if (!CanCreate({x0, y0, x1, y1, opacity}) || !m_updateEditor) return 0;
    DocumentLock docLock(*m_document);
    std::unique_ptr<CEncoder> chain = m_updateEditor->TakeChainHandle(handle);
    Stream *stream = chain ? m_updateEditor->CloseStreamEncoder(std::move(chain)) : nullptr;
    if (!stream) return 0;
    PDFValue imageValue;
    imageValue.initStream(stream);
    XPDObjBase *image = m_writer->NewObjectFrom(&imageValue);
    if (!image) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    NewAnnotDict(&dict, xref, "Stamp", kPrintFlags, contents, subject, m_defaultAuthor.get(), std::min(x0, x1),
                 std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), -1, -1, -1, opacity);
    dict.getDict()->set("Name", tavro::NameValue("Tavro_Image_Stamp"));
    PDFValue imageRef = RefTo(image);
    SetAnnotImageEntry(dict.getDict(), &imageRef);
    return FinishCreation(dict, -1);
}

int PageAnnotEditor::CreateFormStamp(int32_t formObjNum, const std::u16string &contents, const std::u16string &subject,
                                     double x0, double y0, double x1, double y1, double opacity) {
    if (formObjNum <= 0 || !CanCreate({x0, y0, x1, y1, opacity})) return 0;
    DocumentLock docLock(*m_document);
    XRefTable *xref = m_document->getXRef();
    ScopedValue form, formRef;
    xref->makeRef(formObjNum, -1, &formRef);
    formRef->resolve(xref, &form);
    if (!form->isStream()) return 0;
    PDFValue dict;
    dict.initDict(xref);
    NewAnnotDict(&dict, xref, "Stamp", kPrintFlags, contents, subject, m_defaultAuthor.get(), std::min(x0, x1),
                 std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), -1, -1, -1, opacity);
    dict.getDict()->set("Name", tavro::NameValue("Tavro_Form_Stamp"));
    PDFValue ap;
    ap.initDict(xref);
    ap.getDict()->set("N", formRef.release());
    dict.getDict()->set("AP", ap);
    return FinishCreation(dict, -1);
}

int PageAnnotEditor::IsFormStamp(int index) {
    return ReadAnnot(index, [](PageAnnotation *, PDFDict *d) {
        ScopedValue name;
        return d->getResolved("Name", &name)->isName("Tavro_Form_Stamp") ? 1 : 0;
    });
}

int PageAnnotEditor::CreateFileAttachmentAnnot(int32_t handle, const std::u16string &fileName,
                                               const std::u16string &description, int r, int g, int b,
                                               const std::u16string &contents, const std::u16string &subject, double x,
                                               double y, double opacity) {
    if (fileName.empty() || !CanCreate({x, y, opacity}) || !m_updateEditor) return 0;
    DocumentLock docLock(*m_document);
    std::unique_ptr<CEncoder> chain = m_updateEditor->TakeChainHandle(handle);
    Stream *stream = chain ? m_updateEditor->CloseStreamEncoder(std::move(chain)) : nullptr;
    if (!stream) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue fileValue;
    fileValue.initStream(stream);
    stream->getDict()->set("Type", tavro::NameValue("EmbeddedFile"));
    XPDObjBase *file = m_writer->NewObjectFrom(&fileValue);
    if (!file) return 0;
    // The file specification around the embedded stream.
    PDFValue spec, ef;
    spec.initDict(xref);
    spec.getDict()->set("Type", tavro::NameValue("Filespec"));
    spec.getDict()->set("F", tavro::TextStringValue(fileName));
    spec.getDict()->set("UF", tavro::TextStringValue(fileName));
    if (!description.empty()) spec.getDict()->set("Desc", tavro::TextStringValue(description));
    ef.initDict(xref);
    ef.getDict()->set("F", RefTo(file));
    spec.getDict()->set("EF", ef);
    XPDObjBase *specObj = m_writer->NewObjectFrom(&spec);
    if (!specObj) return 0;
    PDFValue dict;
    CreateIconAnnot("FileAttachment", "Paperclip", r, g, b, contents, subject, x, y, opacity, &dict);
    dict.getDict()->set("FS", RefTo(specObj));
    return FinishCreation(dict, -1);
}

int PageAnnotEditor::CreateSoundAnnot(int32_t handle, int rate, int channels, int bits, int r, int g, int b,
                                      const std::u16string &contents, const std::u16string &subject, double x, double y,
                                      double opacity) {
    if (rate <= 0 || channels <= 0 || bits <= 0 || !CanCreate({x, y, opacity}) || !m_updateEditor) return 0;
    DocumentLock docLock(*m_document);
    std::unique_ptr<CEncoder> chain = m_updateEditor->TakeChainHandle(handle);
    Stream *stream = chain ? m_updateEditor->CloseStreamEncoder(std::move(chain)) : nullptr;
    if (!stream) return 0;
    PDFDict *sd = stream->getDict();
    sd->set("Type", tavro::NameValue("Sound"));
    sd->set("R", tavro::IntValue(rate));
    sd->set("C", tavro::IntValue(channels));
    sd->set("B", tavro::IntValue(bits));
    sd->set("E", tavro::NameValue("Signed"));
    PDFValue soundValue;
    soundValue.initStream(stream);
    XPDObjBase *sound = m_writer->NewObjectFrom(&soundValue);
    if (!sound) return 0;
    PDFValue dict;
    CreateIconAnnot("Sound", "Speaker", r, g, b, contents, subject, x, y, opacity, &dict);
    dict.getDict()->set("Sound", RefTo(sound));
    return FinishCreation(dict, -1);
}

int PageAnnotEditor::CreatePopup(int index, bool open, double x0, double y0, double x1, double y1) {
    PageAnnotation *parent = GetAnnot(index);
    if (!parent || !CanCreate({x0, y0, x1, y1})) return 0;
    DocumentLock docLock(*m_document);
    XPDObjBase *parentObj = GetEditableDict(parent, true);
    if (!parentObj || !parentObj->value.isDict()) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    NewAnnotDict(&dict, xref, "Popup", kIconFlags, u"", u"", nullptr, std::min(x0, x1), std::min(y0, y1),
                 std::max(x0, x1), std::max(y0, y1), -1, -1, -1, 1);
    dict.getDict()->set("Open", tavro::BoolValue(open));
    PDFValue parentRef;
    xref->makeRef(parent->ref.num, parent->ref.gen, &parentRef);
    dict.getDict()->set("Parent", parentRef);
    XPDObjBase *popup = CreateAnnotOnPage(dict, m_currentPage, -1);
    if (!popup) return 0;
    parentObj->value.getDict()->set("Popup", RefTo(popup));
    return popup->srcNum;
}

int PageAnnotEditor::CreateReply(int index, int r, int g, int b, const std::u16string &contents,
                                 const std::u16string &subject, double opacity) {
    PageAnnotation *parent = GetAnnot(index);
    if (!parent || !CanCreate({opacity})) return 0;
    DocumentLock docLock(*m_document);
    const AnnotIconSpec *spec = PageAnnotation::findIconSpec("Comment");
    const double w = spec->x2 - spec->x1, h = spec->y2 - spec->y1;
    const double x1 = std::max(parent->rect[0], parent->rect[2]), y1 = std::max(parent->rect[1], parent->rect[3]);
    XRefTable *xref = m_document->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    NewAnnotDict(&dict, xref, "Text", kIconFlags, contents, subject, m_defaultAuthor.get(), x1 - w, y1 - h, x1, y1,
                 Component(r), Component(g), Component(b), opacity);
    dict.getDict()->set("Name", tavro::NameValue("Comment"));
    PDFValue parentRef;
    xref->makeRef(parent->ref.num, parent->ref.gen, &parentRef);
    dict.getDict()->set("IRT", parentRef);
    return FinishCreation(dict, -1);
}

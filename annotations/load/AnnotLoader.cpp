#include "annotations/load/AnnotLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "annotations/load/AnnotEntries.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/load/TypewriterRepair.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "core/DynStringPtr.h"
#include "document/DocCatalog.h"
#include "document/LinkAction.h"
#include "document/MediaAction.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpGraphics.h"
#include "talk/TalkClient.h"

namespace tavro {

namespace {

constexpr const char *kYes = "YES";
constexpr int kPopupMinWidth = 150;
constexpr int kPopupMinHeight = 120;
constexpr int kFlagsBits = 0xFFF;
constexpr double kPercent = 100.0;
// DOC_EVENT_ANNOTS_CHANGED: kind 0xA0, all pages; attachments of
// annotations on all pages.
constexpr intptr_t kAnnotsLoadedAllPages = 0xA0FFFF;
constexpr intptr_t kAnnotAttachmentsAllPages = 0x10FFFF;
// Replies one annotation may list.
constexpr int kMaxReplies = 1 << 16;

std::string PropertyOf(CPDFBook *book, const char *key) {
    return book && book->m_properties ? book->m_properties->GetString(key) : std::string();
}

std::u16string Wide(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

int IndexIn(const std::string &name, std::initializer_list<const char *> names) {
    int i = 0;
    for (const char *n : names) {
        if (name == n) return i;
        ++i;
    }
    return -1;
}

CTalkClient *TalkClientOf(CTavroAnnotManager &manager) { return manager.m_talkClient; }

bool LayerDrawsModels(CTavroAnnotManager &manager) {
    auto *loading = dynamic_cast<LoadingAnnotManager *>(&manager);
    return !loading || loading->layerDrawsModels;
}

// Whether the engine marks the annotation as interactive (links, media,
// link backgrounds).
bool IsInteractive(const PageAnnotation *a) { return (a->flags & AnnotLinkOrMedia) != 0; }

// The animated Screen rule: a rendition played in the annotation's area,
// without a complete background colour, with a button image and a slide
// show, animation or GIF clip.
bool IsAnimatedScreen(PageAnnotEditor &editor, const AnnotEntries &e) {
    PageAnnotation *a = e.annot();
    if (!a->isSubtype("Screen")) return false;
    const PDFValue *action = a->getAction(nullptr);
    if (!action || !action->isDict()) return false;
    tavro::LinkActionPtr parsed = LinkAction::Parse(editor.document(), action, action, &a->ref, a->pageNumber);
    if (!parsed || parsed->GetKind() != actionRendition) return false;
    auto *rendition = static_cast<LinkRendition *>(parsed.get());
    if (rendition->GetWindowType() != 3) return false;
    if (const Rendition *r = rendition->rendition.get(); r && r->bgRed >= 0 && r->bgGreen >= 0 && r->bgBlue >= 0)
        return false;
    // The button image: MK's normal icon.
    ScopedValue mk, icon;
    e.dict()->getResolved("MK", &mk);
    if (!mk->isDict() || !mk->dictGetRaw("I", &icon)->isReference()) return false;
    const MultimediaFile *file = rendition->GetMediaFile();
    if (!file || !file->mimeType) return false;
    const std::string type(file->mimeType->view());
    return type == "application/vnd.tavro.zip-slideshow" || type == "application/vnd.tavro.zip-animation" ||
           type.find("image/gif") != std::string::npos;
}

void ReadToggleLayer(const AnnotEntries &e, CTavroAnnotation *m) {
    auto brem = std::make_unique<CBremInfo>();
    const std::string action = e.Name("TAVRO_TOGGLELAYER.ACTION");
    brem->action = action.empty() ? u"Toggle" : Wide(action);
    brem->speak = e.Name("TAVRO_TOGGLELAYER.TTS") == "Yes" ? 1 : 0;
    brem->group = Wide(e.Name("TAVRO_TOGGLELAYER.GROUP"));
    brem->groupType = brem->group.empty() ? 0 : e.Name("TAVRO_TOGGLELAYER.GROUPTYPE") == "InUnison" ? 2 : 1;
    brem->disabled = e.IsTrue("TAVRO_TOGGLELAYER.Disabled");
    brem->initialHidden = e.IsTrue("TAVRO_TOGGLELAYER.INITIALHIDDEN");
    brem->initialOpen = e.IsTrue("TAVRO_TOGGLELAYER.INITIALOPEN");
    brem->independent = e.IsTrue("TAVRO_TOGGLELAYER.INDEPENDENT");
    brem->keepFocus = e.IsTrue("TAVRO_ZOOMBOX.KEEPFOCUS");
    m->opacity = OpacityPercent(e.Opacity());
    brem->toggled = brem->initialHidden ? (m->opacity > 0) : (m->opacity <= 0);
    m->brem = std::move(brem);
}

void ReadDragDrop(const AnnotEntries &e, int type, CTavroAnnotation *m) {
    auto dd = std::make_unique<DragDropInfo>();
    dd->type = type;
    if (type == 0) {
        dd->source = e.Text("TAVRO_DRAGNDROP.SOURCE");
        dd->target = e.Text("TAVRO_DRAGNDROP.TARGET");
        dd->path = e.Text("TAVRO_DRAGNDROP.PATH");
        dd->animation = e.RefNum("TAVRO_DRAGNDROP.ANIMATION");
        dd->failAnimation = e.RefNum("TAVRO_DRAGNDROP.FAIL_ANIMATION");
        dd->playAnimation = e.RefNum("TAVRO_DRAGNDROP.PLAY_ANIMATION");
        dd->completeAnimation = e.RefNum("TAVRO_DRAGNDROP.COMPLETE_ANIMATION");
        dd->hotSpot = e.Int("TAVRO_DRAGNDROP.HOTSPOT", -1);
        dd->angle = 0;
    } else if (type == 1) {
        dd->dropId = e.Text("TAVRO_DRAGNDROP.ID");
        dd->capacity = e.Int("TAVRO_DRAGNDROP.CAPACITY", 0);
        dd->animation = e.RefNum("TAVRO_DRAGNDROP.ANIMATION");
        dd->alignment = std::max(0, IndexIn(e.Name("TAVRO_DRAGNDROP.ALIGN"),
                                            {"Center", "Left", "Right", "Top", "Bottom", "Aligned", "Random", "None"}));
        dd->fit = std::max(0, IndexIn(e.Name("TAVRO_DRAGNDROP.FIT"), {"None", "FitH", "FitV", "Fit"}));
        dd->rotate = e.Int("TAVRO_DRAGNDROP.ROTATE", 0);
    } else if (type == 2) {
        dd->path = e.Text("TAVRO_DRAGNDROP.ID");
    }
    if (type == 3) m->selfDrawn = 1;
    m->dragDrop = std::move(dd);
}

// The quadrilaterals of a markup as boxes: origin P3, side P1 - P3, base
// P4 - P3; underline and strike-out lines through each.
void ReadQuads(const AnnotEntries &e, CTavroMarkupAnnot *m) {
    const std::vector<double> p = e.Points(0);
    for (size_t q = 0; q + 8 <= p.size(); q += 8) {
        TFPoint p1{p[q], p[q + 1]}, p2{p[q + 2], p[q + 3]}, p3{p[q + 4], p[q + 5]}, p4{p[q + 6], p[q + 7]};
        // Some producers list the corners around the quadrilateral (lower
        // left, lower right, upper right, upper left) rather than in the
        // usual Z order: there P1-P3 is a diagonal, and the corners are
        // taken in Z order from it.
        if (TLineSeg(p1, p3).IntersectsSegment(TLineSeg(p2, p4)) &&
            !TLineSeg(p1, p4).IntersectsSegment(TLineSeg(p2, p3))) {
            const TFPoint lowerLeft = p1, lowerRight = p2, upperRight = p3, upperLeft = p4;
            p1 = upperLeft;
            p2 = upperRight;
            p3 = lowerLeft;
            p4 = lowerRight;
        }
        TOrientedBox box;
        box.x1 = p3.x;
        box.y1 = p3.y;
        box.vx = p1.x - p3.x;
        box.vy = p1.y - p3.y;
        box.hx = p4.x - p3.x;
        box.hy = p4.y - p3.y;
        m->boxes.push_back(box);
        if (m->type == kAnnotUnderline)
            m->lines.push_back({p3.x + 0.1 * (p1.x - p3.x), p3.y + 0.1 * (p1.y - p3.y), p4.x + 0.1 * (p2.x - p4.x),
                                p4.y + 0.1 * (p2.y - p4.y)});
        else if (m->type == kAnnotStrikeOut)
            m->lines.push_back({(p1.x + p3.x) / 2, (p1.y + p3.y) / 2, (p2.x + p4.x) / 2, (p2.y + p4.y) / 2});
    }
}

void ReadFreeText(const AnnotEntries &e, CTavroFreeTextAnnot *m) {
    PageAnnotation *a = e.annot();
    const PDFDict *d = e.dict();
    double r = 0, g = 0, b = 0;
    if (a->getFontColor(d, &r, &g, &b)) m->textColor = ColorFromComponents(r, g, b);
    const double size = a->getFontSize(d);
    if (size > 0 && std::isfinite(size)) m->fontSize = size;
    const double height = a->getLineHeight(d);
    if (height > 0 && std::isfinite(height) && m->fontSize > 0)
        m->lineHeight = int(height / m->fontSize * kPercent + 0.5);
    if (const tavro::DynStringPtr deco{a->getTextDecoration(d)}) {
        const std::string text(deco->view());
        if (text.find("underline") != std::string::npos) m->underline = 1;
        if (text.find("line-through") != std::string::npos) m->strikeOut = 1;
    }
    if (!m->typewriter)
        if (const int q = a->getQuadding(d)) m->textAlign = q;
    if (const tavro::DynStringPtr font{a->getFontName(d)}) m->SetFontName(plat::Utf8ToUtf16(font->view()));
}

// The entry of the file specification: its name and description.
void ReadFileAttachment(const AnnotEntries &e, CTavroFileAttachAnnot *m) {
    ScopedValue fs;
    e.dict()->getResolved("FS", &fs);
    if (fs->isString()) {
        m->SetFilePath(DecodeTextString(fs->getString()));
        return;
    }
    if (!fs->isDict()) return;
    for (const char *key : {"UF", "F"}) {
        ScopedValue name;
        if (fs->dictGetResolved(key, &name)->isString()) {
            m->SetFilePath(DecodeTextString(name->getString()));
            break;
        }
    }
    ScopedValue desc;
    if (fs->dictGetResolved("Desc", &desc)->isString()) m->SetDescription(DecodeTextString(desc->getString()));
}

// Whether a stamp is the group member of a link on the page.
bool BelongsToLink(PageAnnotEditor &editor, const AnnotEntries &e) {
    const int irt = e.RefNum("IRT");
    if (irt <= 0 || e.Name("RT") != "Group") return false;
    const int at = editor.FindAnnotByObjNum(irt);
    PageAnnotation *target = at >= 0 ? editor.GetAnnot(at) : nullptr;
    return target && target->isSubtype("Link");
}

void ReadPopup(PageAnnotEditor &editor, const AnnotEntries &e, CTavroAnnotation *m) {
    const int popupNum = e.RefNum("Popup");
    if (popupNum <= 0) return;
    const int at = editor.FindAnnotByObjNum(popupNum);
    double box[4] = {0, 0, 0, 0};
    if (at >= 0) {
        AnnotEntries popup(editor, at);
        m->popupOpen = popup.IsTrue("Open") ? 1 : 0;
        popup.Rect(box);
    }
    const double w = box[2] - box[0], h = box[3] - box[1];
    if (at < 0 || w < 1 || h < 1) {
        double r[4];
        e.Rect(r);
        m->popupX = r[0];
        m->popupY = r[1];
        m->popupWidth = kPopupMinWidth;
        m->popupHeight = kPopupMinHeight;
    } else {
        m->popupX = box[0];
        m->popupY = box[3];
        m->popupWidth = int(w);
        m->popupHeight = int(h);
    }
    m->popupWidth = std::max(m->popupWidth, kPopupMinWidth);
    m->popupHeight = std::max(m->popupHeight, kPopupMinHeight);
}

void ReadCommon(PageAnnotEditor &editor, const AnnotEntries &e, int page, CTavroAnnotation *m) {
    PageAnnotation *a = e.annot();
    m->subtypeName = Wide(a->getSubtypeName() ? a->getSubtypeName() : "");
    m->flags = int32_t(a->flags & kFlagsBits);
    m->page = page;
    m->annotNumber = e.objNum();
    if (const AnnotBorderStyle *border = a->border.get()) {
        m->SetLineWidth(border->width);
        m->borderStyle = border->style;
        if (border->dashCount > 0 && border->dashes)
            m->SetDashArray(border->dashes, std::min(border->dashCount, int(CTavroAnnotation::kMaxDashes)));
        else
            m->dashCount = 0;
    } else {
        m->borderStyle = -1;
    }
    m->opacity = OpacityPercent(e.Opacity());
    uint32_t c = 0;
    if (e.Color(false, &c)) m->color = c;
    if (e.Color(true, &c)) m->fillColor = int32_t(c);
    const int64_t created = ParsePdfDate(e.Bytes("CreationDate"));
    const int64_t modified = ParsePdfDate(e.Bytes("M"));
    if (created || modified) {
        m->creationTime = created ? created : modified;
        m->modificationTime = modified ? modified : created;
    }
    if (std::u16string s = e.Text("Subj"); !s.empty()) m->subject = s;
    if (std::u16string s = e.Text("Contents"); !s.empty()) m->contents = s;
    m->author = e.Text("T");
    ReadPopup(editor, e, m);
}

void ReadLineEndings(const AnnotEntries &e, CTavroAnnotation *m) {
    for (int end = 0; end < 2; ++end)
        if (const tavro::DynStringPtr ending{e.annot()->getLineEnding(e.dict(), end != 0)})
            m->SetLineEnding(end, Wide(ending->toStdString()));
}

// The drawn kinds keep the annotation's own rectangle, which their picture
// fills and which every later write of their geometry reads back: their
// geometry (a box inset by the border, end points, strokes) lies inside it,
// and a note's icon hangs from its top-left corner.
void TakeAnnotRect(const AnnotEntries &e, CTavroAnnotation *m) {
    double r[4];
    e.Rect(r);
    switch (m->type) {
        case kAnnotStickyNote: {
            double box[4];
            NormalizedRect(r, box);
            if (box[2] > box[0] && box[3] > box[1]) std::copy_n(box, 4, m->rect);
            break;
        }
        case kAnnotRectangle:
        case kAnnotEllipse:
        case kAnnotLine:
        case kAnnotInk:
        case kAnnotPolyline: m->TakePictureRect(r); break;
        default: break;
    }
}

// The kind's model with what only the kind reads; null for kinds without.
std::unique_ptr<CTavroAnnotation> ModelOfSubtype(PageAnnotEditor &editor, const AnnotEntries &e,
                                                 const AnnotSupport &support, int dragDropType) {
    const std::string subtype = e.annot()->getSubtypeName();
    double r[4];
    e.Rect(r);
    double shape[4];
    e.GeometryBounds(shape);
    if (subtype == "Square" || subtype == "Circle") {
        const std::vector<double> p = e.Points(0);
        if (p.size() >= 4) std::copy(p.begin(), p.begin() + 4, shape);
        std::unique_ptr<CTavroAnnotation> m;
        if (subtype == "Square")
            m = std::make_unique<CTavroRectangleAnnot>(1, shape[0], shape[1], shape[2], shape[3]);
        else
            m = std::make_unique<CTavroEllipseAnnot>(1, shape[0], shape[1], shape[2], shape[3]);
        m->SetShapeRect(shape[0], shape[1], shape[2], shape[3]);
        return m;
    }
    if (subtype == "Text") {
        auto m = std::make_unique<CTavroStickyNoteAnnot>(r[0], r[3]);
        m->iconWidth = int(r[2] - r[0]);
        m->iconHeight = int(r[3] - r[1]);
        if (e.Name("Name") == "Comment") m->iconNumber = 0;
        m->selfDrawn = 1;
        return m;
    }
    if (subtype == "Line") {
        const std::vector<double> p = e.Points(0);
        auto m = std::make_unique<CTavroLineAnnot>(1, p.size() >= 4 ? p[0] : r[0], p.size() >= 4 ? p[1] : r[1],
                                                   p.size() >= 4 ? p[2] : r[2], p.size() >= 4 ? p[3] : r[3]);
        ReadLineEndings(e, m.get());
        return m;
    }
    if (subtype == "Ink") {
        std::unique_ptr<CTavroInkAnnot> m;
        const int strokes = e.StrokeCount();
        for (int s = 0; s < strokes; ++s) {
            const std::vector<double> p = e.Points(s);
            std::vector<TFPoint> pts;
            for (size_t i = 0; i + 1 < p.size(); i += 2) pts.push_back({p[i], p[i + 1]});
            if (!m)
                m = std::make_unique<CTavroInkAnnot>(pts.data(), int(pts.size()));
            else
                m->AddStroke(pts.data(), int(pts.size()));
        }
        if (!m) m = std::make_unique<CTavroInkAnnot>(nullptr, 0);
        return m;
    }
    // Not in the loader's first table, but what CreatePdfAnnot writes for a
    // polyline must read back as one.
    if (subtype == "PolyLine") {
        const std::vector<double> p = e.Points(0);
        std::vector<TFPoint> pts;
        for (size_t i = 0; i + 1 < p.size(); i += 2) pts.push_back({p[i], p[i + 1]});
        auto m = std::make_unique<CTavroPolylineAnnot>(pts.data(), int(pts.size()));
        ReadLineEndings(e, m.get());
        return m;
    }
    if (subtype == "Highlight" || subtype == "Underline" || subtype == "StrikeOut") {
        std::unique_ptr<CTavroMarkupAnnot> m;
        if (subtype == "Highlight") {
            m = std::make_unique<CTavroHighlightAnnot>(2);
            if (e.Name("IT") == "RectangleHighlight") m->rectangleHighlight = 1;
        } else if (subtype == "Underline") {
            m = std::make_unique<CTavroUnderlineAnnot>(2);
        } else {
            m = std::make_unique<CTavroStrikeOutAnnot>(2);
        }
        ReadQuads(e, m.get());
        std::copy(r, r + 4, m->rect);
        return m;
    }
    if (subtype == "FreeText") {
        const std::string it = e.Name("IT");
        const int typewriter = it == "FreeTextTypewriter" || it == "FreeTextTypeWriter";
        auto m = std::make_unique<CTavroFreeTextAnnot>(1.0, typewriter, shape[0], shape[1], shape[2], shape[3]);
        m->SetShapeRect(shape[0], shape[1], shape[2], shape[3]);
        ReadFreeText(e, m.get());
        return m;
    }
    if (subtype == "Stamp") {
        if (BelongsToLink(editor, e)) return nullptr;
        // A stamp's picture fills its rectangle.
        auto m = std::make_unique<CTavroStampAnnot>(r[0], r[1], r[2], r[3], 1);
        m->SetShapeRect(r[0], r[1], r[2], r[3]);
        m->stampName = Wide(e.Name("Name"));
        m->rotation = e.annot()->getRotation(e.dict());
        if ((support.toggleLayer || support.dragDrop) && dragDropType == 0 &&
            m->stampName == CTavroStampAnnot::kStickerStamp)
            m->selfDrawn = 1;
        return m;
    }
    if (subtype == "FileAttachment") {
        auto m = std::make_unique<CTavroFileAttachAnnot>(r[0], r[1], r[2], r[3]);
        m->selfDrawn = 1;
        ReadFileAttachment(e, m.get());
        return m;
    }
    if (subtype == "Sound") {
        auto m = std::make_unique<CTavroSoundAnnot>(r[0], r[1], r[2], r[3]);
        m->selfDrawn = 1;
        return m;
    }
    if (subtype == "Redact") {
        auto m = std::make_unique<CTavroRedactAnnot>(r[0], r[1], r[2], r[3]);
        m->SetShapeRect(r[0], r[1], r[2], r[3]);
        m->SetOverlayText(e.Text("OverlayText"));
        // What the writer stores beside the overlay text reads back too.
        if (e.dict()->hasKey("Repeat")) m->repeat = e.IsTrue("Repeat") ? 1 : 0;
        double cr = 0, cg = 0, cb = 0;
        if (e.annot()->getFontColor(e.dict(), &cr, &cg, &cb)) m->overlayTextColor = ColorFromComponents(cr, cg, cb);
        const double size = e.annot()->getFontSize(e.dict());
        if (size > 0 && std::isfinite(size)) m->overlayFontSize = size;
        return m;
    }
    if (subtype == "Popup" || subtype == "Link" || subtype == "Widget") return nullptr;
    auto m = std::make_unique<CTavroAnnotation>();
    std::copy(r, r + 4, m->rect);
    return m;
}

std::u16string ModelName(CTavroAnnotManager &manager, const AnnotEntries &e) {
    std::u16string name = e.Text("NM");
    const std::string number = std::to_string(e.objNum());
    if (name.empty()) name = Wide((manager.m_book ? manager.m_book->m_docKey : std::string()) + "-" + number);
    CTalkClient *talks = TalkClientOf(manager);
    if (talks && talks->FindTalk(name)) name += Wide("-" + number);
    return name;
}

void MakeTalk(CTavroAnnotManager &manager, PageAnnotEditor &editor, int index, CTavroAnnotation *m) {
    CTalkClient *talks = TalkClientOf(manager);
    if (!talks) return;
    CTalk *talk = talks->CreateTalk(nullptr, nullptr, m->name.c_str());
    if (!talk) return;
    m->SetName(talk->talkId);
    talk->number = m->annotNumber;
    if (!talk->talker) talk->talker = std::make_unique<CTalker>();
    talk->talker->SetValue(u"nm", m->author);
    talk->SetContent(m->contents);
    talk->SetAppearance(m->page, m->ToXml().c_str());
    talk->tstamp = MakeTalkTimeStamp(m->modificationTime);
    LoadReplies(index, &editor, talks, talk);
}

struct LoadCounts {
    int models = 0;
    int attachments = 0;
};

void Notify(CTavroAnnotManager &manager, const LoadCounts &counts) {
    CPDFBook *book = manager.m_book;
    if (!book) return;
    if (book->m_undoStack) {
        const int state = book->m_undoStack->GetState();
        if (state == CUndoStack::kUndoing || state == CUndoStack::kRedoing) return;
    }
    if (counts.models <= 0 || !book->m_bookView || !book->m_bookView->IsBound()) return;
    // Posted: the load worker never waits for the user-interface thread.
    book->m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, kAnnotsLoadedAllPages);
    if (counts.attachments > 0) book->m_bookView->PostEvent(DOC_EVENT_ATTACHMENTS_CHANGED, kAnnotAttachmentsAllPages);
}

// One page's models, the page not yet selected.
void LoadOnePage(CTavroAnnotManager &manager, PageAnnotEditor &editor, int page, const AnnotSupport &support,
                 LoadCounts *counts) {
    AnnotPageSelection selection(editor, page);
    if (!selection.locked()) return;
    // A repair may remove an annotation: the count is read each time.
    for (int i = 0; i < editor.GetAnnotCount(); ++i) {
        const int before = editor.GetAnnotCount();
        std::unique_ptr<CTavroAnnotation> m(
            BuildModel(manager, &editor, page, i, support.toggleLayer, support.animation, support.dragDrop));
        if (editor.GetAnnotCount() < before) --i;
        if (!m) continue;
        if (m->type == kAnnotFileAttach) ++counts->attachments;
        manager.AddAnnotation(std::move(m));
        ++counts->models;
    }
}

}  // namespace

AnnotSupport AnnotSupportOf(CPDFBook *book) {
    AnnotSupport s;
    if (!book) return s;
    const bool player = book->m_bookName == kPlayerBook;
    const bool clearOrPlayer = player || book->m_bookName == kPlayerBookClear;
    s.toggleLayer = clearOrPlayer || PropertyOf(book, "SUPPORT_BREM") == kYes;
    s.animation = clearOrPlayer || PropertyOf(book, "SUPPORT_ANIMATION") == kYes;
    s.dragDrop = player || PropertyOf(book, "SUPPORT_DRAGDROP") == kYes;
    return s;
}

}  // namespace tavro

using tavro::AnnotEntries;

CTavroAnnotation *BuildModel(CTavroAnnotManager &manager, PageAnnotEditor *editor, int page, int index,
                             int toggleLayerSupport, int animationSupport, int dragDropSupport) {
    if (!editor) return nullptr;
    PageAnnotation *a = editor->GetAnnot(index);
    if (!a || !a->subtype) return nullptr;
    AnnotEntries e(*editor, index);
    if (!e.ok()) return nullptr;
    int dragDropType = -1;
    if (dragDropSupport) dragDropType = tavro::IndexIn(e.Name("TAVRO_DRAGNDROP.TYPE"), {"Drag", "Drop", "Path"});
    if ((a->flags & AnnotHidden) && dragDropType < 0) return nullptr;
    if (a->flags & AnnotPlainReply) return nullptr;
    if (tavro::IsInteractive(a)) {
        if (!animationSupport || !tavro::IsAnimatedScreen(*editor, e)) return nullptr;
        dragDropType = 3;
    }
    if (a->isSubtype("FreeText") && tavro::IsPointTypewriter(e)) {
        if (!tavro::RepairPointTypewriter(manager, *editor, index)) return nullptr;
    }
    // The repair may have changed the dictionary: read it again.
    AnnotEntries entries(*editor, index);
    if (!entries.ok()) return nullptr;
    tavro::AnnotSupport support;
    support.toggleLayer = toggleLayerSupport != 0;
    support.animation = animationSupport != 0;
    support.dragDrop = dragDropSupport != 0;
    std::unique_ptr<CTavroAnnotation> m = tavro::ModelOfSubtype(*editor, entries, support, dragDropType);
    if (!m) return nullptr;
    tavro::TakeAnnotRect(entries, m.get());
    tavro::ReadCommon(*editor, entries, page, m.get());
    if (toggleLayerSupport &&
        (m->subject == u"TEST.TOGGLELAYER" || !entries.Name("TAVRO_TOGGLELAYER.ACTION").empty())) {
        m->selfDrawn = 0;
        tavro::ReadToggleLayer(entries, m.get());
        editor->MarkToggleLayer(index);
    }
    if (dragDropType >= 0) tavro::ReadDragDrop(entries, dragDropType, m.get());
    if (m->selfDrawn && tavro::LayerDrawsModels(manager)) editor->MarkLayerDrawn(index);
    m->SetName(tavro::ModelName(manager, entries));
    tavro::MakeTalk(manager, *editor, index, m.get());
    return m.release();
}

int LoadPageAnnots(CTavroAnnotManager &manager, PageAnnotEditor *editor, int page) {
    CPDFBook *book = manager.m_book;
    EngineDocument *doc = editor ? editor->document() : nullptr;
    if (!book || !doc || !doc->getCatalog()) return 0;
    tavro::LoadCounts counts;
    {
        std::lock_guard<std::recursive_mutex> hold(manager.m_lock);
        const tavro::AnnotSupport support = tavro::AnnotSupportOf(book);
        const int pageCount = doc->getCatalog()->getPageCount();
        const bool one = page >= 1 && page <= pageCount;
        for (int p = one ? page : 1; p <= (one ? page : pageCount); ++p) {
            if (!manager.m_loadedPages.insert(p).second) continue;
            tavro::LoadOnePage(manager, *editor, p, support, &counts);
        }
    }
    tavro::Notify(manager, counts);
    return counts.models;
}

int ReloadAnnot(CTavroAnnotManager &manager, PageAnnotEditor *editor, int page, int index) {
    if (!manager.m_book || !editor) return 0;
    tavro::LoadCounts counts;
    {
        std::lock_guard<std::recursive_mutex> hold(manager.m_lock);
        const tavro::AnnotSupport support = tavro::AnnotSupportOf(manager.m_book);
        tavro::AnnotPageSelection selection(*editor, page);
        if (!selection.locked() || selection.count() <= 0) return 0;
        std::unique_ptr<CTavroAnnotation> m(
            BuildModel(manager, editor, page, index, support.toggleLayer, support.animation, support.dragDrop));
        if (m) {
            if (m->type == kAnnotFileAttach) ++counts.attachments;
            manager.AddAnnotation(std::move(m));
            ++counts.models;
            if (index < editor->GetAnnotCount() - 1) {
                tavro::EditorPageLookup lookup(*editor);
                manager.SortPageModels(&lookup, page);
            }
        }
    }
    tavro::Notify(manager, counts);
    return counts.models;
}

namespace {

void LoadRepliesOnce(int index, PageAnnotEditor *editor, CTalkClient *talkClient, CTalk *parent,
                     std::set<int> *visited) {
    // Work list of (index, parent talk): replies of replies follow without
    // recursion, and each reply is visited once.
    std::vector<std::pair<int, CTalk *>> work{{index, parent}};
    while (!work.empty()) {
        const auto [at, under] = work.back();
        work.pop_back();
        const int count = std::min(editor->GetReplies(at, nullptr, 0), tavro::kMaxReplies);
        if (count <= 0) continue;
        std::vector<int32_t> numbers(static_cast<size_t>(count));
        editor->GetReplies(at, numbers.data(), count);
        std::vector<std::pair<int, CTalk *>> next;
        for (int32_t num : numbers) {
            if (!visited->insert(num).second) continue;
            const int replyIndex = editor->FindAnnotByObjNum(num);
            if (replyIndex < 0) continue;
            AnnotEntries reply(*editor, replyIndex);
            CTalk *talk = talkClient->CreateTalk(under, nullptr, reply.Text("NM").c_str());
            if (!talk) continue;
            talk->number = num;
            int64_t time = 0;
            if (reply.HasString("M"))
                time = ParsePdfDate(reply.Bytes("M"));
            else if (reply.HasString("CreationDate"))
                time = ParsePdfDate(reply.Bytes("CreationDate"));
            if (std::u16string c = reply.Text("Contents"); !c.empty()) talk->SetContent(c);
            if (std::u16string t = reply.Text("T"); !t.empty()) {
                if (!talk->talker) talk->talker = std::make_unique<CTalker>();
                talk->talker->SetValue(u"nm", t);
            }
            talk->tstamp = MakeTalkTimeStamp(time);
            next.push_back({replyIndex, talk});
        }
        // In list order: the first reply's own replies are read first.
        work.insert(work.end(), next.rbegin(), next.rend());
    }
}

}  // namespace

void LoadReplies(int index, PageAnnotEditor *editor, CTalkClient *talkClient, CTalk *parent) {
    if (!editor || !talkClient || !parent) return;
    std::set<int> visited{editor->GetAnnotObjNum(index)};
    LoadRepliesOnce(index, editor, talkClient, parent, &visited);
}

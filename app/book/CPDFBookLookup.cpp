// What lies under a point of the view: link areas (with links made for the
// web addresses of the page text), engine annotations and annotation
// models; annotations by reference and named destinations; and the repaint
// after annotation edits.
#include <cmath>
#include <cstring>

#include "book/BookPageLinks.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "core/DynString.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "document/MediaAction.h"
#include "document/PageAnnotation.h"
#include "document/PageDestination.h"
#include "text/PDFTextExtractor.h"
#include "text/TextSelection.h"

namespace {

// A text link needs this share of its box free of link annotations.
constexpr double kCoveredShare = 0.8;
// The PDF flag that makes a screen annotation unclickable in player books.
constexpr uint32_t kReadOnlyFlag = 64;
// Changes are repainted this much larger on every side.
constexpr int kChangeMargin = 2;

bool InRect(double x1, double y1, double x2, double y2, double x, double y) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

}  // namespace

namespace tavro {

std::unique_ptr<PageLink> MakeTextLink(const double *box, const std::u16string &address) {
    // The link needs no annotation of its own: a rectangle alone.
    PDFValue annot;
    annot.initDict(nullptr);
    annot.getDict()->set("Rect", MakeRealArray(nullptr, box, 4));
    auto link = std::make_unique<PageLink>(nullptr, &annot, 0, 0, 0);
    annot.clear();
    link->x1 = box[0], link->y1 = box[1], link->x2 = box[2], link->y2 = box[3];
    link->quads.clear();
    bool ascii = true;
    for (char16_t c : address) ascii = ascii && c < 0x80;
    auto uri = tavro::MakeRef<LinkURI>();
    if (ascii) {
        uri->uri.reset(DynString::fromCStr(std::string(address.begin(), address.end()).c_str()));
    } else {
        uri->uri.reset(MakePDFTextString(address.c_str(), "UCS-2"));
    }
    link->action = std::move(uri);
    link->ok = true;
    return link;
}

}  // namespace tavro

bool CPDFBook::OverlapsLinkRegion(const double *box, const std::vector<std::array<double, 4>> &rects) {
    const double area = (box[2] - box[0]) * (box[3] - box[1]);
    for (const auto &r : rects) {
        if (box[0] > r[2] || r[0] > box[2] || box[1] > r[3] || r[1] > box[3]) continue;
        // A box without area cannot be shared out: covered when inside.
        if (area == 0) {
            if (box[0] >= r[0] && box[2] <= r[2] && box[1] >= r[1] && box[3] <= r[3]) return true;
            continue;
        }
        const double w = std::min(box[2], r[2]) - std::max(box[0], r[0]);
        const double h = std::min(box[3], r[3]) - std::max(box[1], r[1]);
        if (std::fabs(w * h / area) >= kCoveredShare) return true;
    }
    return false;
}

tavro::BookPageLinks *CPDFBook::GetPageLinks(int page) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return nullptr;
    PageLinkList *list = m_renderer->GetPageLinks(page);
    if (!list) return nullptr;
    if (m_pageLinksDone.size() != size_t(m_pageCount)) m_pageLinksDone.resize(size_t(m_pageCount));
    std::unique_ptr<tavro::BookPageLinks> &done = m_pageLinksDone[size_t(page - 1)];
    if (done) {
        done->list = list;
        return done.get();
    }
    done = std::make_unique<tavro::BookPageLinks>();
    done->list = list;
    // Text is searched for addresses only once it was extracted anyway.
    if (m_textPage) {
        std::vector<std::array<double, 4>> rects;
        for (int i = 0; i < list->getCount(); ++i) {
            const PageLink *l = list->getLink(i);
            rects.push_back({l->x1, l->y1, l->x2, l->y2});
        }
        for (const auto &found : m_textPage->FindLinksInText(page, nullptr)) {
            if (found->quads.empty() || found->text.empty()) continue;
            double box[4];
            found->GetBounds(box);
            if (!OverlapsLinkRegion(box, rects)) done->textLinks.push_back(tavro::MakeTextLink(box, found->text));
        }
    }
    return done.get();
}

PageLink *CPDFBook::FindLinkAt(int x, int y) {
    float px, py;
    int page = -1;
    if (!DeviceToPagePoint(&px, &py, &page, x, y)) return nullptr;
    tavro::BookPageLinks *links = GetPageLinks(page);
    if (!links) return nullptr;
    const bool player = IsPlayerBook();
    for (int i = links->getCount() - 1; i >= 0; --i) {
        PageLink *link = links->getLink(i);
        if (!link || !InRect(link->x1, link->y1, link->x2, link->y2, px, py) || !link->contains(px, py)) continue;
        if (player && link->action && link->action->GetKind() == actionRendition) {
            const auto *rendition = static_cast<const LinkRendition *>(link->action.get());
            if (rendition->screenAnnot.num == link->annotNum) {
                PageAnnotation *annot = FindAnnotByRef(link->annotNum, link->annotGen, page);
                if (annot && (annot->flags & kReadOnlyFlag)) continue;
            }
        }
        return link;
    }
    return nullptr;
}

PageLink *CPDFBook::FindLinkRegion(int annotNum, int annotGen, int page) {
    tavro::BookPageLinks *links = GetPageLinks(page);
    if (!links) return nullptr;
    for (int i = links->getCount() - 1; i >= 0; --i) {
        PageLink *link = links->getLink(i);
        if (link && link->annotNum == annotNum && (annotGen < 0 || link->annotGen == annotGen)) return link;
    }
    return nullptr;
}

PageAnnotationList *CPDFBook::LoadPageAnnotList(int page) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return nullptr;
    if (m_annotEditing) m_annotEditing->SelectPage(page);
    PageAnnotationList *list = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
        EngineDocument *doc = m_renderer->m_doc.get();
        if (page <= doc->getPageCount())
            if (DocPage *p = doc->getCatalog()->getPage(page)) list = p->getAnnotList(true);
    }
    if (m_annotEditing) m_annotEditing->ReleasePage();
    return list;
}

PageAnnotationList *CPDFBook::GetPageAnnotList(int page) {
    std::lock_guard<std::recursive_mutex> lock(m_renderLock);
    return LoadPageAnnotList(page);
}

PageAnnotation *CPDFBook::FindPdfAnnotAt(const char *subtypes, int x, int y) {
    float px, py;
    int page = -1;
    if (!DeviceToPagePoint(&px, &py, &page, x, y)) return nullptr;
    PageAnnotationList *list = LoadPageAnnotList(page);
    if (!list || list->getCount() == 0) return nullptr;
    const bool player = IsPlayerBook();
    for (int i = list->getCount() - 1; i >= 0; --i) {
        PageAnnotation *annot = list->getAnnot(i);
        const char *subtype = annot ? annot->getSubtypeName() : nullptr;
        if (!subtype) continue;
        if (subtypes && !std::strstr(subtypes, subtype)) continue;
        if (player && std::strcmp(subtype, "Screen") == 0 && (annot->flags & kReadOnlyFlag)) continue;
        const double *r = annot->rect;
        if (!InRect(r[0], r[1], r[2], r[3], px, py)) continue;
        if (std::strcmp(subtype, "Link") != 0) return annot;
        PageLink *region = FindLinkRegion(annot->ref.num, annot->ref.gen, page);
        if (!region || region->contains(px, py)) return annot;
    }
    return nullptr;
}

PageAnnotation *CPDFBook::FindAnnotByRef(int num, int gen, int page) {
    if (!IsOpen()) return nullptr;
    const auto findOn = [&](int p) -> PageAnnotation * {
        PageAnnotationList *list = LoadPageAnnotList(p);
        if (!list) return nullptr;
        for (int i = 0; i < list->getCount(); ++i) {
            PageAnnotation *annot = list->getAnnot(i);
            if (annot && annot->ref.num == num && (gen < 0 || annot->ref.gen == gen)) return annot;
        }
        return nullptr;
    };
    if (page <= 0) {
        std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
        EngineDocument *doc = m_renderer->m_doc.get();
        PDFValue object, owner;
        doc->getXRef()->fetch(num, gen < 0 ? 0 : gen, &object);
        if (object.isDict()) {
            object.dictGetRaw("P", &owner);
            if (owner.isRef()) page = doc->getCatalog()->findPage(owner.getRefNum(), owner.getRefGen());
        }
        owner.clear();
        object.clear();
    }
    if (page > 0) return page > m_pageCount ? nullptr : findOn(page);
    int first, last;
    GetShownPagePair(&first, &last);
    for (int p = first; p <= last; ++p)
        if (PageAnnotation *annot = findOn(p)) return annot;
    for (int p = 1; p <= m_pageCount; ++p) {
        if (p >= first && p <= last) continue;
        if (PageAnnotation *annot = findOn(p)) return annot;
    }
    return nullptr;
}

std::unique_ptr<PageDestination> CPDFBook::LookupNamedDest(const char *name) {
    if (!name || !IsOpen()) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
    const std::unique_ptr<DynString> text(DynString::fromCStr(name));
    return m_renderer->m_doc->getCatalog()->findDest(text.get());
}

namespace {

// The annotation manager's answer on the page under the point, by view mode.
template <class Test>
int HitTestModels(CPDFBook &book, int x, int y, Test test) {
    if (!book.m_annotManager || !book.IsOpen()) return -1;
    switch (book.m_viewMode) {
        case tavro::kViewModeSinglePage: return test(book.m_firstShownPage);
        case tavro::kViewModeTwoPages: {
            const int found = test(book.m_firstShownPage);
            return found >= 0 ? found : test(book.m_firstShownPage + 1);
        }
        case tavro::kViewModeOneColumn:
        case tavro::kViewModeTwoColumns: {
            if (book.m_annotManager->Count() <= 0) return -1;
            float px, py;
            int page = -1;
            book.DeviceToPagePoint(&px, &py, &page, x, y);
            return page >= 1 ? test(page) : -1;
        }
        default: return -1;
    }
}

}  // namespace

int CPDFBook::HitTestAnnot(int x, int y) {
    return HitTestModels(*this, x, y, [&](int page) { return m_annotManager->HitTest(page, x, y); });
}

int CPDFBook::HitTestAnnotPopup(int x, int y) {
    return HitTestModels(*this, x, y, [&](int page) { return m_annotManager->HitTestPopup(page, x, y); });
}

CTavroAnnotation *CPDFBook::AnnotAt(int x, int y) {
    const int index = HitTestAnnot(x, y);
    return index >= 0 ? m_annotManager->GetModel(index) : nullptr;
}

int CPDFBook::FlushAnnotChanges() {
    if (!m_annotEditing) return 0;
    m_annotEditing->SelectPage(1);
    const std::vector<tavro::AnnotChange> changes = m_annotEditing->GetChanges();
    m_annotEditing->ResetChanges();
    m_annotEditing->ReleasePage();
    return ApplyAnnotChanges(changes);
}

int CPDFBook::ApplyAnnotChanges(const std::vector<tavro::AnnotChange> &changes) {
    int contentChanges = 0;
    for (const tavro::AnnotChange &change : changes) {
        const double *r = change.rect;
        if (change.kind == 0 || change.kind == 1) {
            ++contentChanges;
            if (m_bitmaps) m_bitmaps->InvalidatePageArea(change.page, change.kind == 1, r[0], r[1], r[2], r[3]);
        }
        if (!IsPageVisible(change.page) || !m_bookView) continue;
        if (r[2] - r[0] == 0 || r[3] - r[1] == 0) {
            m_bookView->Invalidate();
            continue;
        }
        const plat::ui::Rect device = PageRectToDevice(change.page, r).normalized();
        if (device.isEmpty()) continue;
        m_bookView->InvalidateRect(device.inflated(kChangeMargin));
    }
    if (contentChanges > 0) {
        m_firstPaintDone = 0;
        SyncBitmapState();
    }
    return contentChanges;
}

#include "pageedit/scrap/CToolCrop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_set>

#include "book/BookPaint.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookPageEdits.h"
#include "document/EngineDocument.h"
#include "pageedit/PathList.h"
#include "pageedit/capture/CaptureTextBlock.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "pageedit/scrap/CUndoTouchupPage.h"
#include "pageedit/scrap/ScrapTexts.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextSelection.h"
#include "text/TextWordRec.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/TextRangeTracker.h"
#include "view/ViewTrackers.h"
#include "view/XorFigures.h"

namespace {

constexpr int kRepaintMargin = 5;
// Freehand outlines need more points than a triangle's.
constexpr size_t kMinFreehandPoints = 4;
constexpr uint32_t kWhite = 0xFFFFFF;

bool Axial(int degrees) { return degrees % 90 == 0; }

// The angle of the first box's baseline edge, exact on the axes.
double BaselineAngle(const TOrientedBox &q) {
    if (q.hy == 0) return q.hx < 0 ? std::numbers::pi : 0;
    if (q.hx == 0) return q.hy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    return std::atan2(q.hy, q.hx);
}

// The selection's corners turned into its first box's frame: min x, min y,
// max x, max y; false without boxes.
bool TurnedBounds(const CTextSelection &s, double t, double *box) {
    if (s.quads.empty()) return false;
    const TOrientedBox &first = s.quads[0];
    const double c = std::cos(t), n = std::sin(t);
    bool any = false;
    for (const TOrientedBox &q : s.quads) {
        const double xs[4] = {q.x1, q.x1 + q.hx, q.x1 + q.hx + q.vx, q.x1 + q.vx};
        const double ys[4] = {q.y1, q.y1 + q.hy, q.y1 + q.hy + q.vy, q.y1 + q.vy};
        for (int k = 0; k < 4; ++k) {
            const double dx = xs[k] - first.x1, dy = ys[k] - first.y1;
            const double x = dx * c + dy * n, y = -dx * n + dy * c;
            if (!any) box[0] = box[2] = x, box[1] = box[3] = y;
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
            any = true;
        }
    }
    return true;
}

bool RectContains(double x0, double y0, double x1, double y1, double x, double y) {
    return x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) && y <= std::max(y0, y1);
}

// The line of the page (from 1) that holds the word, or -1.
int LineOfWord(CPDFTextExtractor &text, int page, int word) {
    const int lines = text.GetLineCount(page);
    for (int k = 1; k <= lines; ++k) {
        TextPosition s, e;
        if (text.GetLineRange(page, k, &s, &e) && word >= s.word && word <= e.word) return k;
    }
    return -1;
}

int WordLength(CPDFTextExtractor &text, int page, int word) {
    PageTextLock held(text, page, true, true);
    const TextWordRec *w = held.entry ? held.entry->Word(word) : nullptr;
    return w ? w->count : 0;
}

}  // namespace

std::vector<int> ParseScrapPageRange(const std::string &text) {
    std::string s;
    for (char c : text)
        if (c != '\t' && c != '\r' && c != '\n' && c != ' ') s += c;
    // A leading number of at most nine digits: page numbers never need more.
    auto number = [](const std::string &part) {
        int v = 0;
        for (size_t i = 0; i < part.size() && i < 9 && part[i] >= '0' && part[i] <= '9'; ++i)
            v = v * 10 + part[i] - '0';
        return v;
    };
    std::vector<int> pages;
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        const std::string part = s.substr(start, comma - start);
        const size_t dash = part.find('-');
        if (dash != std::string::npos) {
            const int a = number(part.substr(0, dash)), b = number(part.substr(dash + 1));
            for (int p = a; p <= b; ++p) pages.push_back(p);
        } else if (!part.empty()) {
            pages.push_back(number(part));
        }
        start = comma + 1;
    }
    return pages;
}

std::vector<int> ScrapPages(int range, const std::string &text, int current, int pageCount) {
    std::vector<int> pages;
    if (range == 0)
        for (int p = 1; p <= pageCount; ++p) pages.push_back(p);
    else if (range == 1)
        pages.push_back(current);
    else
        pages = ParseScrapPageRange(text);
    return pages;
}

bool OrientedBoundsContain(const CTextSelection &selection, double x, double y) {
    if (selection.quads.empty()) return false;
    const double t = BaselineAngle(selection.quads[0]);
    double box[4];
    TurnedBounds(selection, t, box);
    const double dx = x - selection.quads[0].x1, dy = y - selection.quads[0].y1;
    const double px = dx * std::cos(t) + dy * std::sin(t), py = -dx * std::sin(t) + dy * std::cos(t);
    return px >= box[0] && px <= box[2] && py >= box[1] && py <= box[3];
}

std::array<TFPoint, 4> OrientedQuad(const CTextSelection &selection) {
    std::array<TFPoint, 4> out{};
    if (selection.quads.empty()) return out;
    const double t = BaselineAngle(selection.quads[0]);
    double box[4];
    TurnedBounds(selection, t, box);
    const double c = std::cos(t), n = std::sin(t), ox = selection.quads[0].x1, oy = selection.quads[0].y1;
    const double corners[4][2] = {{box[0], box[3]}, {box[2], box[3]}, {box[0], box[1]}, {box[2], box[1]}};
    for (int k = 0; k < 4; ++k) {
        const double x = corners[k][0], y = corners[k][1];
        out[size_t(k)] = {x * c - y * n + ox, x * n + y * c + oy};
    }
    return out;
}

CToolCrop::CToolCrop(CPDFBook *book, plat::Window *view, CLayerScrap *layer, unsigned toolId)
    : CToolBase(book, view, toolId), m_scrapLayer(layer) {
    switch (toolId) {
        case tavro::kToolScrapText:
        case tavro::kToolEditWord:
        case tavro::kToolDeleteText:
        case tavro::kToolEditBlock: m_cursor = kCursorText; break;
        case tavro::kToolScrapFree:
        case tavro::kToolDeleteFree: m_cursor = kCursorFree; break;
        default: m_cursor = kCursorRect;
    }
}

void CToolCrop::RepaintAll() {
    if (m_feedback) m_feedback->Repaint(m_feedback->FeedbackClient());
}

void CToolCrop::PostDocChanged() {
    if (m_bookView) m_bookView->PostEvent(DOC_EVENT_DOC_CHANGED, 0);
}

void CToolCrop::Activate() {
    if (m_feedback) m_feedback->SendViewCommand(tavro::kCmdDeselect);
    CPDFTextExtractor *text = m_book ? m_book->GetTextPage() : nullptr;
    if (m_toolId == tavro::kToolEditWord || m_toolId == tavro::kToolEditBlock) {
        if (m_book->FlushFontChanges() > 0 && text) text->ResetCache();
        if (text) text->SetTextMode(1);
        RepaintAll();
        if (m_scrapLayer) m_scrapLayer->OnDocEvent(DOC_EVENT_CROP_REGION, 0);
    } else if (m_toolId == tavro::kToolDeleteText && text) {
        text->SetTextMode(1);
    }
}

void CToolCrop::Deactivate() {
    CPDFTextExtractor *text = m_book ? m_book->GetTextPage() : nullptr;
    if (m_toolId == tavro::kToolEditWord || m_toolId == tavro::kToolEditBlock) {
        if (text) text->SetTextMode(0);
        RepaintAll();
    } else if (m_toolId == tavro::kToolDeleteText && text) {
        text->SetTextMode(0);
    }
}

bool CToolCrop::OnMouseMove(unsigned, tavro::BookPoint) { return true; }

bool CToolCrop::ConfirmErase() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return false;
    plat::MessageBoxRequest request;
    request.text = tavro::ScrapText(kScrapEraseQuestion);
    request.caption = tavro::ScrapText(kScrapEraseCaption);
    request.buttons = plat::Buttons::YesNo;
    request.icon = plat::Icon::Question;
    return prompt->messageBox(request) == plat::Answer::Yes;
}

bool CToolCrop::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!m_book || !m_book->IsOpen() || !m_feedback) return true;
    float x = float(point.x), y = float(point.y);
    int page = m_book->m_currentPage;
    if (!m_book->DeviceToPagePoint(&x, &y, &page, point.x, point.y)) page = m_book->m_currentPage;
    if (m_toolId == tavro::kToolEditWord || m_toolId == tavro::kToolEditBlock)
        if (m_scrapLayer) m_scrapLayer->OnDocEvent(DOC_EVENT_CROP_REGION, 0);
    switch (m_toolId) {
        case tavro::kToolScrapText:
        case tavro::kToolDeleteText: ByText(page, point); break;
        case tavro::kToolScrapFree:
        case tavro::kToolDeleteFree: Freehand(point); break;
        case tavro::kToolScrapRect:
        case tavro::kToolDeleteArea: ByRectangle(page, point); break;
        case tavro::kToolEditWord: EditLine(page, x, y); break;
        case tavro::kToolEditBlock: EditBlock(page, x, y); break;
        default: break;
    }
    return true;
}

void CToolCrop::ByText(int page, tavro::BookPoint point) {
    tavro::CTextRangeSelectTracker tracker(m_feedback, m_book, {-1, -1, -1}, 0, point.x, point.y);
    tracker.m_lowerBound = {page, 0, 0};
    tracker.m_upperBound = {page, INT_MAX, INT_MAX};
    {
        tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
        tracker.TrackRubberBand(point);
    }
    // A drag along one line leaves the band without height: what counts is
    // whether it selected a range.
    tavro::TextPoint a = tracker.m_anchor, c = tracker.m_current;
    if (a.page < 1 || a.word < 0 || c.word < 0 || a == c) {
        m_book->ClearTextSelection();
        RepaintAll();
        return;
    }
    const int from[2] = {a.word, a.caret}, to[2] = {c.word, c.caret};
    m_book->SelectTextRange(a.page, from, c.page, to, 0);
    std::unique_ptr<CTextSelection> selection = m_book->DetachTextSelection(0);
    if (!selection) {
        m_book->ClearTextSelection();
        RepaintAll();
        return;
    }
    int result = 0;
    if (m_toolId == tavro::kToolDeleteText) {
        if (!ConfirmErase()) {
            m_book->ClearTextSelection();
            if (m_bookView) m_bookView->Invalidate();
            RepaintAll();
            return;
        }
        // Start before end; a start at a word's end begins at the next word,
        // an end at a word's start ends at the word before it.
        if (std::make_pair(c.word, c.caret) < std::make_pair(a.word, a.caret)) std::swap(a, c);
        CPDFTextExtractor *text = m_book->GetTextPage();
        if (a.caret > 0 && a.caret >= WordLength(*text, page, a.word)) ++a.word;
        if (c.caret <= 0 && c.word > a.word) --c.word;
        // Whole words go: removing part of what draws a word would leave
        // the rest of it on the page.
        std::unordered_set<int32_t> glyphs;
        {
            PageTextLock held(*text, page, true, true);
            for (int w = a.word; held.entry && w <= c.word && w < held.entry->WordCount(); ++w)
                if (const TextWordRec *word = held.entry->Word(w))
                    for (int k = 0; k < word->count; ++k) glyphs.insert(word->charPos[size_t(k)]);
        }
        if (!glyphs.empty()) {
            CUndoStack *undo = m_book->m_undoStack.get();
            if (undo) undo->BeginGroup(page);
            std::unique_ptr<CUndoTouchupPage> record = MakeUndoTouchupPage(m_book, page);
            result = tavro::RemovePageContent(*m_book, page, glyphs);
            PushUndoTouchupPage(std::move(record), m_book, result <= 0);
            if (undo) undo->EndGroup();
            // The erased text must leave the file, not stay readable in an
            // earlier revision of an appended update.
            if (result > 0) m_book->m_compactNextSave = true;
        }
    } else if (m_scrapLayer) {
        auto list = std::make_unique<TPathList>();
        for (const TOrientedBox &q : selection->quads) {
            list->MoveTo(q.x1, q.y1);
            list->LineTo(q.x1 + q.hx, q.y1 + q.hy);
            list->LineTo(q.x1 + q.hx + q.vx, q.y1 + q.hy + q.vy);
            list->LineTo(q.x1 + q.vx, q.y1 + q.vy);
            list->ClosePath();
        }
        const TBox b = list->GetBounds();
        std::vector<std::unique_ptr<TPathList>> items;
        items.push_back(std::move(list));
        m_scrapLayer->SetCapturedPaths(std::move(items), {b.x0, b.y0, b.x1, b.y1}, page);
    }
    selection.reset();
    m_book->ClearTextSelection();
    if (m_toolId == tavro::kToolDeleteText && result > 0) PostDocChanged();
    RepaintAll();
}

void CToolCrop::Freehand(tavro::BookPoint point) {
    tavro::CCropInkTracker tracker(m_feedback, point.x, point.y);
    bool done;
    {
        tavro::ScopedTrackingCursor cursor(m_feedback, kCursorFree);
        done = tracker.TrackRubberBand(point) != 0;
    }
    if (!done || tracker.m_started != 1 || tracker.m_points.size() < kMinFreehandPoints) {
        RepaintAll();
        return;
    }
    const int page = m_book->m_currentPage;
    std::vector<TFPoint> points;
    for (const tavro::BookPoint &p : tracker.m_points) {
        float x = float(p.x), y = float(p.y);
        m_book->DeviceToPagePointOn(page, &x, &y, p.x, p.y);
        points.push_back({x, y});
    }
    if (m_toolId == tavro::kToolDeleteFree) {
        if (!ConfirmErase()) {
            RepaintAll();
            return;
        }
        // The outline as simple loops: the erase takes polygons that do not
        // cross themselves.
        TPathList outline;
        outline.MoveTo(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) outline.LineTo(points[i].x, points[i].y);
        outline.ClosePath();
        outline.SplitSelfCrossings();
        int result = 0;
        for (int i = 0; i < outline.count(); ++i) {
            std::vector<TFPoint> loop;
            for (const TPathPoint &p : outline.path(i)->points) loop.push_back({p.x, p.y});
            if (loop.size() > 1 && loop.front().x == loop.back().x && loop.front().y == loop.back().y) loop.pop_back();
            if (loop.size() >= 3 && tavro::RedactPolygon(*m_book, page, loop, 0) > 0) result = 1;
        }
        if (result > 0) PostDocChanged();
    } else if (m_scrapLayer) {
        auto list = std::make_unique<TPathList>();
        list->MoveTo(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) list->LineTo(points[i].x, points[i].y);
        list->ClosePath();
        const TBox b = list->GetBounds();
        std::vector<std::unique_ptr<TPathList>> items;
        items.push_back(std::move(list));
        m_scrapLayer->SetCapturedPaths(std::move(items), {b.x0, b.y0, b.x1, b.y1}, page);
    }
    RepaintAll();
}

void CToolCrop::ByRectangle(int page, tavro::BookPoint point) {
    tavro::CCropRectangleTracker tracker(m_feedback, point.x, point.y);
    bool done;
    {
        tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
        done = tracker.TrackRubberBand(point) != 0;
    }
    const plat::ui::Rect band =
        plat::ui::Rect{tracker.m_start.x, tracker.m_start.y, tracker.m_end.x, tracker.m_end.y}.normalized().inflated(
            kRepaintMargin);
    if (!done || !tracker.m_moved) {
        RepaintAll();
        return;
    }
    float x0 = float(tracker.m_start.x), y0 = float(tracker.m_start.y);
    float x1 = float(tracker.m_end.x), y1 = float(tracker.m_end.y);
    m_book->DeviceToPagePointOn(page, &x0, &y0, tracker.m_start.x, tracker.m_start.y);
    m_book->DeviceToPagePointOn(page, &x1, &y1, tracker.m_end.x, tracker.m_end.y);
    if (x0 == x1 || y0 == y1) {
        m_feedback->Repaint(band);
        return;
    }
    if (m_toolId == tavro::kToolDeleteArea) {
        plat::Prompt *prompt = plat::services().prompt;
        plat::DialogFields fields{{kCropRectRangeField, "1"}, {kCropRectPagesField, ""}};
        if (!prompt || prompt->runDialog(kCropRectDialog, fields) != plat::Answer::Ok) {
            m_feedback->Repaint(band);
            return;
        }
        const int range = std::atoi(fields[kCropRectRangeField].c_str());
        const std::vector<int> pages = ScrapPages(range, fields[kCropRectPagesField], page, m_book->m_pageCount);
        CUndoStack *undo = m_book->m_undoStack.get();
        if (undo) undo->BeginGroup(page);
        int last = 0;
        for (int p : pages) {
            if (p < 1 || p > m_book->m_pageCount) continue;
            std::unique_ptr<CUndoTouchupPage> record = MakeUndoTouchupPage(m_book, p);
            const int r = tavro::RedactRegions(*m_book, p, {TBox(x0, y0, x1, y1)});
            PushUndoTouchupPage(std::move(record), m_book, r <= 0);
            if (r != 0) last = r;
        }
        if (undo) undo->EndGroup();
        if (last > 0) PostDocChanged();
    } else if (m_scrapLayer) {
        m_scrapLayer->SetCapturedRect({x0, y0, x1, y1}, page);
        RepaintAll();
    }
    m_feedback->Repaint(band);
}

void CToolCrop::EditLine(int page, float x, float y) {
    CPDFTextExtractor *text = m_book->GetTextPage();
    tavro::UpdateEditingService *editing = tavro::UpdateEditingOf(*m_book);
    if (!text || !editing || !m_scrapLayer) return;
    TextPosition hit;
    double edge[4];
    if (!text->HitTestChar(page, &hit, edge, x, y)) return;
    const int line = LineOfWord(*text, page, hit.word);
    TextPosition start, end;
    if (line < 0 || !text->GetLineRange(page, line, &start, &end)) return;
    std::unique_ptr<CTextSelection> selection(
        text->SelectTextRange(page, false, false, start.word, 0, end.word, INT_MAX));
    if (!selection || selection->quads.empty()) return;
    const TOrientedBox &q = selection->quads[0];
    const int degrees = int(std::lround(BaselineAngle(q) * 180 / std::numbers::pi));
    double b[4];
    selection->GetBounds(b);
    const bool on =
        Axial(degrees) ? RectContains(b[0], b[1], b[2], b[3], x, y) : OrientedBoundsContain(*selection, x, y);
    if (!on) return;
    auto block = std::make_unique<CScrapTextBlock>();
    const int hint[2] = {hit.word, hit.caret};
    if (!CaptureTextBlock(block.get(), m_book->m_renderer->m_doc.get(), text, page, hint, -1, editing->editor(),
                          kCaptureEditWord, start.word, 0, end.word, WordLength(*text, page, end.word)))
        return;
    m_scrapLayer->OnDocEvent(DOC_EVENT_CROP_REGION, reinterpret_cast<intptr_t>(block.release()));
}

void CToolCrop::EditBlock(int page, float x, float y) {
    CPDFTextExtractor *text = m_book->GetTextPage();
    tavro::UpdateEditingService *editing = tavro::UpdateEditingOf(*m_book);
    if (!text || !editing || !m_scrapLayer) return;
    const int count = text->GetTextBlockCount(page);
    // Whether the point lies in block k: its turned box for a turned block,
    // else its rectangle.
    auto contains = [&](int k) {
        if (!Axial(text->GetTextBlockAttribute(page, k))) {
            TextPosition s, e;
            if (!text->GetTextBlockRange(page, k, &s, &e)) return false;
            std::unique_ptr<CTextSelection> sel(
                text->SelectTextRange(page, false, false, s.word, s.caret, e.word, e.caret));
            return sel && OrientedBoundsContain(*sel, x, y);
        }
        double x0, y0, x1, y1;
        return text->GetTextBlockRect(page, k, &x0, &y0, &x1, &y1) && RectContains(x0, y0, x1, y1, x, y);
    };
    int found = -1;
    TextPosition hit;
    double edge[4];
    if (text->HitTestChar(page, &hit, edge, x, y)) {
        for (int k = 0; k < count && found < 0; ++k) {
            TextPosition s, e;
            if (text->GetTextBlockRange(page, k, &s, &e) && hit.word >= s.word && hit.word <= e.word) found = k;
        }
        if (found < 0 || !contains(found)) return;
    } else {
        for (int k = 0; k < count && found < 0; ++k)
            if (contains(k)) found = k;
        if (found < 0) return;
    }
    TextPosition s, e;
    if (!text->GetTextBlockRange(page, found, &s, &e)) return;
    RepaintAll();
    auto block = std::make_unique<CScrapTextBlock>();
    if (!CaptureTextBlock(block.get(), m_book->m_renderer->m_doc.get(), text, page, nullptr, found, editing->editor(),
                          kCaptureEditBlock, s.word, s.caret, e.word, e.caret))
        return;
    m_scrapLayer->OnDocEvent(DOC_EVENT_CROP_REGION, reinterpret_cast<intptr_t>(block.release()));
}

void CToolCrop::Draw(tavro::ViewDC *dc) {
    if (m_toolId != tavro::kToolEditBlock || !dc || !dc->pixels || !m_book || !m_book->IsOpen()) return;
    if (m_scrapLayer && m_scrapLayer->EditedBlockIndex() >= 0) return;
    CPDFTextExtractor *text = m_book->GetTextPage();
    if (!text) return;
    int first = 0, last = -1;
    m_book->GetVisiblePageRange(&first, &last);
    for (int page = std::max(first, 1); page <= last; ++page) {
        const int count = text->GetTextBlockCount(page);
        for (int k = 0; k < count; ++k) {
            if (!Axial(text->GetTextBlockAttribute(page, k))) {
                TextPosition s, e;
                if (!text->GetTextBlockRange(page, k, &s, &e)) continue;
                std::unique_ptr<CTextSelection> sel(
                    text->SelectTextRange(page, false, false, s.word, s.caret, e.word, e.caret));
                if (!sel || sel->quads.empty()) continue;
                const std::array<TFPoint, 4> q = OrientedQuad(*sel);
                const double pts[8] = {q[0].x, q[0].y, q[1].x, q[1].y, q[3].x, q[3].y, q[2].x, q[2].y};
                tavro::BookPoint d[4];
                m_book->PagePointsToDevice(page, pts, d, 4);
                for (int i = 0; i < 4; ++i) tavro::XorLinePixels(dc->pixels, d[i], d[(i + 1) % 4], 1, kWhite);
                continue;
            }
            double r[4];
            if (!text->GetTextBlockRect(page, k, &r[0], &r[1], &r[2], &r[3])) continue;
            const plat::ui::Rect device = m_book->PageRectToDevice(page, r).normalized();
            tavro::XorSquare(dc->pixels, device, false);
        }
    }
}

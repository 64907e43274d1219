#include "pageedit/scrap/CLayerScrap.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotFlatten.h"
#include "annotations/richedit/AnnotStyleNames.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "bookscripts/BookPageEdits.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "pageedit/PathList.h"
#include "pageedit/capture/CaptureTextBlock.h"
#include "pageedit/scrap/CToolCrop.h"
#include "pageedit/scrap/CUndoTouchupPage.h"
#include "pageedit/scrap/ScrapTexts.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/XorFigures.h"
#include "view/attach/BadgeText.h"
#include "view/creators/CreatorServices.h"
#include "writer/RichTextDoc.h"

namespace {

struct ToolCommand {
    int id;
    int mode;
};
using namespace tavro;
// Each command and the tool mode it starts; the check mark follows the mode.
constexpr ToolCommand kToolCommands[] = {
    {kToolScrapText, kToolScrapText},   {kToolScrapRect, kToolScrapRect},
    {kToolScrapFree, kToolScrapFree},   {kToolDeleteFree, kToolDeleteFree},
    {kToolEditWord, kToolEditWord},     {kCmdEditWordButton, kToolEditWord},
    {kToolEditText, kToolEditBlock},    {kCmdEditTextButton, kToolEditBlock},
    {kToolDeleteText, kToolDeleteText}, {kCmdDeleteTextButton, kToolDeleteText},
    {kToolDeleteArea, kToolDeleteArea}, {kCmdDeleteAreaButton, kToolDeleteArea},
};
// Tool ids under which the "Edit Text" buttons are checked too (the
// paragraph and selection modes of the block editor).
constexpr int kEditBlockModes[] = {kToolEditBlock, kToolEditBlock + 1, kToolEditBlock + 2};

const ToolCommand *FindCommand(int id) {
    for (const ToolCommand &c : kToolCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// The editor's backdrop: translucent white behind dark text, grey behind
// light text.
constexpr uint32_t kLightBackdrop = 0xDCFFFFFF;
constexpr uint32_t kGreyBackdrop = 0xDCB4B4B4;
constexpr int kLuminanceLimit = 200;
constexpr int kClosingMargin = 10;
// The button's text: an em of 8 pixels, from the left edge, centred in
// the button's height.
constexpr float kButtonTextSize = 8;

}  // namespace

namespace tavro {

uint32_t ScrapBackdropColor(int r, int g, int b) {
    const int lum = (77 * r + 150 * g + 28 * b + 255) >> 8;
    return lum > kLuminanceLimit ? kGreyBackdrop : kLightBackdrop;
}

std::vector<std::unique_ptr<CLayerBase>> WithScrapLayer(std::vector<std::unique_ptr<CLayerBase>> layers, CPDFBook *book,
                                                        plat::Window *window) {
    for (auto &layer : layers)
        if (layer && layer->GetName() == std::u16string_view(kScrapLayerName))
            layer = std::make_unique<CLayerScrap>(book, window);
    return layers;
}

}  // namespace tavro

CLayerScrap::CLayerScrap(CPDFBook *book, plat::Window *view) : CLayerBase(kScrapLayerName, book, view) {}

CLayerScrap::~CLayerScrap() = default;

bool CLayerScrap::HasDocument() const { return m_book && m_book->IsOpen(); }

bool CLayerScrap::CanEdit() const { return HasDocument() && m_book->CanModify(); }

void CLayerScrap::Attach(CPDFBook *book, plat::Window *view) {
    CLayerBase::Attach(book, view);
    Reset(false);
}

void CLayerScrap::Reset(bool) {
    EndTextEdit();
    m_activeEditor = nullptr;
    m_editor.reset();
    m_textBlock.reset();
    ClearCapturedBlocks();
}

void CLayerScrap::SetCapturedPaths(std::vector<std::unique_ptr<TPathList>> paths, std::array<double, 4> bounds,
                                   int page) {
    ClearCapturedBlocks();
    m_paths = std::move(paths);
    m_rect = std::make_unique<std::array<double, 4>>(bounds);
    m_selectionPage = page;
    m_pathFlag = true;
}

void CLayerScrap::SetCapturedRect(std::array<double, 4> rect, int page) {
    ClearCapturedBlocks();
    m_rect = std::make_unique<std::array<double, 4>>(rect);
    m_selectionPage = page;
    m_pathFlag = false;
}

void CLayerScrap::ClearCapturedBlocks() {
    m_paths.clear();
    m_rect.reset();
}

plat::ui::Rect CLayerScrap::SelectionDevice() const {
    if (!m_rect || !m_book) return {};
    return m_book->PageRectToDevice(m_selectionPage, m_rect->data()).normalized();
}

bool CLayerScrap::ShowsButton(const plat::ui::Rect &r) const {
    return m_book && m_book->CanCopy() && r.width() > kButtonWidth && r.height() > kMinSelectionHeight;
}

void CLayerScrap::DropSelection() {
    if (!HasSelection()) return;
    ClearCapturedBlocks();
    if (m_feedback) m_feedback->Repaint(m_feedback->FeedbackClient());
}

// --- commands

bool CLayerScrap::OnCmdMsg(int id) {
    if (m_activeEditor && m_activeEditor->OnCommand(id)) return true;
    const ToolCommand *c = FindCommand(id);
    if (!c) return false;
    if (CanEdit()) HandOverTool(std::make_unique<CToolCrop>(m_book, m_view, this, unsigned(c->mode)));
    return true;
}

bool CLayerScrap::OnUpdateCmd(int id, tavro::CmdUI &ui) {
    // The Edit tab's text controls follow the text being edited.
    if (id == tavro::kCtrlEditFontFace || id == tavro::kCtrlEditFontSize || id == tavro::kCtrlEditFontColor) {
        ui.enabled = IsEditing();
        ShowEditTabValue(id, false);
        return true;
    }
    if (m_activeEditor && m_activeEditor->OnUpdateCommand(id, ui)) return true;
    const ToolCommand *c = FindCommand(id);
    if (!c) return false;
    ui.enabled = CanEdit();
    const int current = m_bookView ? m_bookView->GetLastTool() : 0;
    ui.checked = current == c->mode;
    if (c->mode == tavro::kToolEditBlock)
        ui.checked =
            std::find(std::begin(kEditBlockModes), std::end(kEditBlockModes), current) != std::end(kEditBlockModes);
    return true;
}

bool CLayerScrap::CanDo(int kind) {
    if (!m_book) return false;
    switch (kind) {
        case tavro::kCanCopy: return HasDocument() && m_book->CanCopy() && HasSelection();
        case tavro::kCanPaste: return CanPaste();
        case tavro::kHasSelection: return HasSelection();
        default: return false;
    }
}

void CLayerScrap::Deselect() {
    if (m_book) EndTextEdit();
}

// --- drawing and input

void CLayerScrap::Draw(tavro::ViewDC *dc) {
    if (!HasDocument() || !dc) return;
    if (HasSelection() && dc->pixels && m_book->IsPageVisible(m_selectionPage)) {
        const plat::ui::Rect r = SelectionDevice();
        if (m_pathFlag) {
            for (const auto &list : m_paths)
                for (int i = 0; list && i < list->count(); ++i) {
                    std::vector<tavro::BookPoint> points;
                    for (const TPathPoint &p : list->path(i)->points)
                        points.push_back(m_book->PagePointToDeviceD(m_selectionPage, p.x, p.y));
                    if (!points.empty()) points.push_back(points.front());
                    tavro::XorHatchedPolyline(dc->pixels, points, tavro::kSelectionPenWidth, tavro::kCropTrackerColor);
                }
        } else {
            tavro::XorHatchedRectangle(dc->pixels, r, tavro::kSelectionPenWidth, tavro::kCropTrackerColor);
        }
        if (ShowsButton(r) && dc->graphics) {
            const plat::RectF button{float(r.left), float(r.top), float(kButtonWidth), float(kButtonHeight)};
            plat::SolidBrush back(0xFF646464);
            dc->graphics->FillRectangle(back, button);
            plat::GraphicsPath text;
            const float top = float(r.top) + (float(kButtonHeight) - tavro::SansSerifLineHeight(kButtonTextSize)) / 2;
            if (tavro::AddSansSerifText(text, tavro::ScrapText(kScrapCopyButton), kButtonTextSize, float(r.left),
                                        top)) {
                plat::SolidBrush white(0xFFFFFFFF);
                dc->graphics->FillPath(white, text);
            }
        }
    }
    if (IsEditing()) {
        const CScrapTextBlock &block = *m_textBlock;
        const int page = block.page;
        if (dc->graphics && m_book->IsPageVisible(page)) {
            plat::SolidBrush backdrop(tavro::ScrapBackdropColor(block.red, block.green, block.blue));
            if (block.rotation % 90 != 0 && !block.quads.empty()) {
                for (const auto &q : block.quads) {
                    tavro::BookPoint d[4];
                    m_book->PagePointsToDevice(page, q.data(), d, 4);
                    plat::GraphicsPath path;
                    path.AddLine(float(d[0].x), float(d[0].y), float(d[1].x), float(d[1].y));
                    path.AddLine(float(d[2].x), float(d[2].y), float(d[3].x), float(d[3].y));
                    path.CloseFigure();
                    dc->graphics->FillPath(backdrop, path);
                }
            } else {
                const double grown[4] = {block.bounds[0] - 1, block.bounds[1] - 1, block.bounds[2] + 1,
                                         block.bounds[3] + 1};
                const plat::ui::Rect r = m_book->PageRectToDevice(page, grown).normalized();
                dc->graphics->FillRectangle(
                    backdrop, plat::RectF{float(r.left), float(r.top), float(r.width()), float(r.height())});
            }
        }
        m_activeEditor->Paint(dc);
    }
}

bool CLayerScrap::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasDocument()) return true;
    if (!HasSelection()) return false;
    const plat::ui::Rect r = SelectionDevice();
    if (!r.contains(point.x, point.y)) {
        DropSelection();
        return false;
    }
    const plat::ui::Rect button{r.left, r.top, r.left + kButtonWidth, r.top + kButtonHeight};
    if (ShowsButton(r) && button.contains(point.x, point.y)) Copy();
    return true;
}

bool CLayerScrap::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (!HasDocument()) return true;
    if (!HasSelection()) return false;
    const plat::ui::Rect r = SelectionDevice();
    const plat::ui::Rect button{r.left, r.top, r.left + kButtonWidth, r.top + kButtonHeight};
    if (!ShowsButton(r) || !button.contains(point.x, point.y)) return false;
    if (m_feedback) m_feedback->SetTrackingCursor(kCursorCopyButton);
    return true;
}

bool CLayerScrap::OnRButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasSelection()) return false;
    if (m_feedback) m_feedback->ShowContextMenu(tavro::kMenuDefault, point);
    return true;
}

bool CLayerScrap::PreTranslateMessage(const tavro::ViewMessage &msg) {
    using namespace tavro;
    if (msg.message == WM_KEYDOWN && msg.key == VK_ESCAPE && HasSelection()) DropSelection();
    if (!IsEditing()) return false;
    CAnnotRichTextEdit *editor = m_activeEditor;
    switch (msg.message) {
        case WM_GETDLGCODE: return true;
        case WM_CHAR:
            for (char16_t c : msg.text) editor->OnChar(c);
            return true;
        case WM_KEYDOWN: return editor->PreTranslateMessage(msg);
        case WM_IME_STARTCOMPOSITION: return editor->OnImeMessage(ImeMessage::StartComposition, 0) != 0;
        case WM_IME_COMPOSITION: return editor->OnImeMessage(ImeMessage::Composition, int(msg.key)) != 0;
        case WM_IME_ENDCOMPOSITION: return editor->OnImeMessage(ImeMessage::EndComposition, int(msg.key)) != 0;
        case WM_IME_REQUEST: {
            TQuad q;
            if (msg.caret && editor->GetCaretQuad(&q))
                *msg.caret = {int(q.xMin), int(q.yMin), int(q.xMax) + 1, int(q.yMax) + 1};
            return true;
        }
        case WM_KILLFOCUS: editor->OnKillFocus(msg.key != 0); return true;
        case WM_LBUTTONDOWN:
            if (editor->OnNcHitTest(msg.point) == HTCLIENT) {
                editor->OnLButtonDown(msg.flags, msg.point);
                return true;
            }
            return false;
        case WM_LBUTTONDBLCLK:
            if (editor->OnNcHitTest(msg.point) != HTCLIENT) return false;
            editor->OnLButtonDblClk(msg.flags, msg.point);
            return true;
        case WM_MOUSEMOVE:
            if (!editor->HasCapture()) return false;
            editor->OnMouseMove(msg.flags, msg.point);
            return true;
        case WM_LBUTTONUP:
            if (!editor->HasCapture()) return false;
            editor->OnLButtonUp(msg.flags, msg.point);
            return true;
        default: return false;
    }
}

int CLayerScrap::Show(bool show) {
    const int counter = CLayerBase::Show(show);
    if (!IsEditing() || m_activeEditor != m_editor.get()) return counter;
    const bool visible = m_book->IsPageVisible(m_textBlock->page);
    if (!show) {
        if (visible)
            m_activeEditor->Show(false);
        else
            ApplyTextEdit();
    } else if (counter > 0) {
        if (visible) {
            m_activeEditor->Show(true);
            m_activeEditor->UpdatePlacement(1);
            m_activeEditor->OnSetFocus();
        } else {
            ApplyTextEdit();
        }
    }
    return counter;
}

// --- editing

bool CLayerScrap::IsEditing() const { return m_book && m_activeEditor && m_textBlock; }

int CLayerScrap::EditedBlockIndex() const { return IsEditing() ? m_textBlock->blockIndex : -1; }

void CLayerScrap::CreateTextEditor() {
    if (m_editor || !m_book) return;
    m_editor = std::make_unique<CAnnotRichTextEdit>(m_book);
    m_editor->Create(m_view, {});
}

int CLayerScrap::BeginTextEdit() {
    if (!m_book || !m_textBlock || !m_textBlock->richText) return 0;
    CScrapTextBlock &block = *m_textBlock;
    EngineDocument *doc = m_book->m_renderer ? m_book->m_renderer->m_doc.get() : nullptr;
    DocPage *page = doc && doc->getCatalog() ? doc->getCatalog()->getPage(block.page) : nullptr;
    const int rotation = ((page ? page->getRotate() : 0) - block.rotation + 360) % 360;
    double bounds[4], segment[4];
    block.GetBounds(bounds);
    block.GetEditRect(segment);
    CreateTextEditor();
    m_activeEditor = m_editor.get();
    m_activeEditor->m_multiLine = block.multiLine;
    m_activeEditor->m_keepAsFreeText = 0;
    // A captured block or paragraph can be moved and widened by its frame;
    // a word or a selection stays where it is.
    const bool frame = block.mode != kCaptureEditWord && block.mode != kCaptureEditSelection;
    m_activeEditor->m_frameEditing = frame ? 1 : 0;
    m_activeEditor->m_showFrame = frame ? 1 : 0;
    m_activeEditor->OpenTextBlock(block.page, bounds, segment, rotation, std::move(block.richText));
    if (!m_activeEditor->IsOpen()) {
        m_activeEditor = nullptr;
        m_textBlock.reset();
        return 0;
    }
    m_activeEditor->SetCaret(block.caret);
    m_activeEditor->Show(true);
    m_activeEditor->OnSetFocus();
    ShowEditTabValues();
    if (m_feedback) m_feedback->Repaint(m_feedback->FeedbackClient());
    return 1;
}

void CLayerScrap::EndTextEdit() {
    if (!m_book || !m_activeEditor || !m_textBlock) return;
    m_textBlock.reset();
    CAnnotRichTextEdit *editor = m_activeEditor;
    m_activeEditor = nullptr;
    editor->Show(false);
    editor->LoadFromAnnot(nullptr, nullptr, nullptr);
    editor->InvalidateBox(kClosingMargin, kClosingMargin, 0);
    if (m_feedback) m_feedback->Repaint(m_feedback->FeedbackClient());
}

void CLayerScrap::ApplyTextEdit() {
    if (!HasDocument() || !IsEditing() || m_applying) return;
    CAnnotRichTextEdit *editor = m_activeEditor;
    if (!editor->IsModified()) {
        EndTextEdit();
        return;
    }
    m_applying = true;
    const int page = m_textBlock->page;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(page) > 0;
    std::unique_ptr<CUndoTouchupPage> record = MakeUndoTouchupPage(m_book, page);
    int r = tavro::RemovePageContent(*m_book, page, m_textBlock->capturedChars);
    bool written = true;
    if (r != 0 && !editor->GetPlainText().empty()) {
        PageAnnotEditor *service = tavro::BookAnnotEditor(m_book);
        PageAnnotation *annot = editor->GetAnnot();
        if (service && annot) {
            {
                std::lock_guard<std::recursive_mutex> render(m_book->m_renderLock);
                std::lock_guard<std::recursive_mutex> docLock(m_book->m_renderer->m_docLock);
                PDFValue *dict = const_cast<PDFValue *>(editor->GetDict());
                if (dict && dict->isDict()) annot->setFillColor(dict->getDict(), -1, -1, -1);
                editor->LayoutText(1);
                r = FlattenAnnots(*service, page, {annot}, nullptr, 1);
            }
            // Out of the document's lock: the page text's own lock comes
            // before it (a hit test reads the page under both).
            if (r > 0) m_book->DropContentCaches();
        } else {
            r = 0;
        }
        written = r > 0;
    }
    // The captured text is gone but its replacement could not be written:
    // the page gets its old content back rather than losing the text.
    if (!written && record) {
        RevertTouchupPage(record.get());
        if (plat::Prompt *prompt = plat::services().prompt)
            prompt->messageBox(tavro::ScrapText(kScrapEditFailed), "", unsigned(plat::Icon::Warning));
    }
    EndTextEdit();
    PushUndoTouchupPage(std::move(record), m_book, r <= 0);
    if (grouped) undo->EndGroup();
    if (r != 0 && written && m_bookView) m_bookView->SendEvent(DOC_EVENT_DOC_CHANGED, 0);
    m_applying = false;
}

void CLayerScrap::ShowEditTabValue(int id, bool always) {
    // The Edit tab's font box, size box and colour gallery show what is at
    // the editor's caret; the update pass sends only what changed.
    if (!IsEditing() || !m_bookView) return;
    if (id == tavro::kCtrlEditFontColor) {
        const int64_t color = m_activeEditor->GetSelectionColor();
        if (!always && color == m_shownColor) return;
        m_shownColor = color;
        m_bookView->SendEvent(DOC_EVENT_EDIT_FONT_COLOR_SHOW, intptr_t(color));
        return;
    }
    std::string value;
    if (id == tavro::kCtrlEditFontFace) {
        // Fonts of the document itself show no name.
        value = m_activeEditor->GetSelectionFontName();
        if (value.rfind("emb_", 0) == 0) value.clear();
    } else {
        char size[32];
        std::snprintf(size, sizeof size, "%.2f", m_activeEditor->GetSelectionFontSize());
        value = size;
    }
    std::u16string &shown = id == tavro::kCtrlEditFontFace ? m_shownFace : m_shownSize;
    const std::u16string wide = plat::Utf8ToUtf16(value);
    if (!always && wide == shown) return;
    shown = wide;
    m_bookView->SendEvent(id == tavro::kCtrlEditFontFace ? DOC_EVENT_EDIT_FONT_FACE_SHOW
                                                         : DOC_EVENT_EDIT_FONT_SIZE_SHOW,
                          reinterpret_cast<intptr_t>(wide.c_str()));
}

void CLayerScrap::ShowEditTabValues() {
    for (int id : {tavro::kCtrlEditFontFace, tavro::kCtrlEditFontSize, tavro::kCtrlEditFontColor})
        ShowEditTabValue(id, true);
}

int CLayerScrap::OnDocEvent(uint32_t code, intptr_t arg) {
    switch (code) {
        case DOC_EVENT_EDITOR_CHANGED:
            if (arg == 0) {
                if (!IsEditing()) return 0;
                ShowEditTabValues();
                return 1;
            }
            if (m_activeEditor && arg == reinterpret_cast<intptr_t>(m_activeEditor)) ApplyTextEdit();
            return 0;
        case DOC_EVENT_TOOL_CHANGED:
            // An edit tool's own announcement comes after it was chosen and
            // may arrive after its first click opened the editor: the edit
            // goes on. Choosing it again ends the edit through its Activate.
            if (arg == tavro::kToolEditWord || arg == tavro::kToolEditBlock) return 0;
            ApplyTextEdit();
            return 0;
        case DOC_EVENT_ANNOT_LIST_RESET:
        case DOC_EVENT_BEFORE_CLOSE:
        case DOC_EVENT_BEFORE_SAVE_PROMPT:
        case DOC_EVENT_BEFORE_SAVE: ApplyTextEdit(); return 0;
        case DOC_EVENT_EDIT_FONT_FACE_SET:
            if (!IsEditing() || arg == 0) return 0;
            m_activeEditor->SetSelectionFontName(
                plat::Utf16ToUtf8(ResolveFontStyleName(reinterpret_cast<const char16_t *>(arg))).c_str());
            return 1;
        case DOC_EVENT_EDIT_FONT_SIZE_SET:
            if (!IsEditing() || arg == 0) return 0;
            m_activeEditor->SetSelectionFontSize(double(arg) / 100);
            return 1;
        case DOC_EVENT_EDIT_FONT_COLOR_SET:
            if (!IsEditing() || arg == 0) return 0;
            m_activeEditor->SetSelectionColor(double(arg & 0xFF) / 255, double((arg >> 8) & 0xFF) / 255,
                                              double((arg >> 16) & 0xFF) / 255);
            ShowEditTabValue(tavro::kCtrlEditFontColor, false);
            return 1;
        case DOC_EVENT_CROP_REGION: {
            std::unique_ptr<CScrapTextBlock> block(reinterpret_cast<CScrapTextBlock *>(arg));
            ApplyTextEdit();
            EndTextEdit();
            if (!block) {
                CreateTextEditor();
                return 0;
            }
            m_textBlock = std::move(block);
            BeginTextEdit();
            return 0;
        }
        default: return 0;
    }
}

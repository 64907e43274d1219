#include "shell/ui/CPopupNoteDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <ctime>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "gdiplus/GpBitmap.h"
#include "panes/ui/CPaneBase.h"
#include "shell/PopupNoteGeometry.h"
#include "shell/ShellStrings.h"
#include "shell/ui/SkinPainting.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "ui/core/Window.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace {

using tavro::SkinRect;

// Template 344: 103 x 64 dialog units of Segoe UI 9.
constexpr int kTemplateWidth = 180;
constexpr int kTemplateHeight = 120;
constexpr int kFontPoints = 9;
constexpr uint8_t kNoteAlpha = 220;
constexpr double kAlphaScale = 255.0;
// WM_CLOSE, which the close button posts to the window.
constexpr uint32_t kCloseMessage = 0x0010;
// The labels the header buttons stand on; their clicks post these ids.
constexpr int kTitleLabel = 2004;
constexpr int kAuthorLabel = 2002;
constexpr int kDateLabel = 2003;
// Buttons of the command map in the order they are added.
enum { kCloseButton, kTitleButton, kAuthorButton, kDateButton };
// Kinds of DOC_EVENT_ANNOTS_CHANGED the window sends the layer and the pane.
constexpr int kKindCloseNote = 0x02;
constexpr int kKindAddReply = 0x03;
constexpr int kKindShowInList = 0x04;
constexpr int kKindEndEdit = 0x0A;
constexpr int kNoIndex = 0xFFFF;
// The grips cut these many pixels off the bottom corners.
constexpr int kGripOuter = 9;
constexpr int kGripInner = 6;
constexpr int kEditBackdrop = 2;
// The talk entry's 14-digit stamp.
constexpr size_t kStampDigits = 14;
constexpr int kDatePadding = 6;
// Menu 321 and, in reply mode, menu 320 (their texts under the commands' ids).
const tavro::PaneMenu kNoteMenu = {{CPopupNoteDlg::kCmdCancelModification, CPopupNoteDlg::kCmdCancelModification},
                                   {0, 0},
                                   {CPopupNoteDlg::kCmdShowAnnotList, CPopupNoteDlg::kCmdShowAnnotList}};
const tavro::PaneMenu kReplyMenu = {{CPopupNoteDlg::kCmdCancelModification, CPopupNoteDlg::kCmdCancelModification}};

QString ToQ(const std::u16string &s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
std::u16string FromQ(const QString &s) { return s.toStdU16String(); }
std::string Utf8(const std::u16string &s) { return ToQ(s).toStdString(); }

std::u16string FormatTime(int64_t seconds) {
    const time_t t = time_t(seconds);
    struct tm parts {};
    if (!localtime_r(&t, &parts)) return {};
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return FromQ(QString::fromLatin1(text));
}

std::u16string FormatStamp(std::u16string stamp) {
    stamp = stamp.substr(0, kStampDigits);
    stamp.resize(kStampDigits, u'0');
    return stamp.substr(0, 4) + u"-" + stamp.substr(4, 2) + u"-" + stamp.substr(6, 2) + u" " + stamp.substr(8, 2) +
           u":" + stamp.substr(10, 2) + u":" + stamp.substr(12, 2);
}

QRect ToQRect(const SkinRect &r) { return {r.left, r.top, r.width(), r.height()}; }

}  // namespace

CPopupNoteDlg::CPopupNoteDlg(QWidget *parent, int templateId)
    : CDialogSK(parent, templateId == kTemplateReply ? Qt::Tool | Qt::FramelessWindowHint : Qt::Widget),
      m_edit(new QPlainTextEdit(this)) {
    // A dialog is a window of its own unless told otherwise.
    if (templateId != kTemplateReply) setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("popupNote"));
    QFont face(QStringLiteral("Segoe UI"));
    face.setPointSize(kFontPoints);
    setFont(face);
    resize(kTemplateWidth, kTemplateHeight);
    setMinimumSize(tavro::kPopupNoteMinWidth, tavro::kPopupNoteMinHeight);
    if (const QScreen *desktop = QApplication::primaryScreen()) setMaximumSize(desktop->size());
    m_edit->setObjectName(QStringLiteral("noteText"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled);
    // Black text on the white the window paints behind the edit: the edit
    // paints no ground of its own, so a translucent note shows the page
    // under it, never what the toolkit left there.
    QPalette paper = m_edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::transparent);
        paper.setColor(group, QPalette::Text, Qt::black);
    }
    m_edit->setPalette(paper);
    m_edit->setAutoFillBackground(false);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->installEventFilter(this);
    m_mapWindow = std::make_unique<tavro::QtImageMapWindow>(this, [this](uint32_t message, uintptr_t id, intptr_t) {
        if (message == kCloseMessage)
            close();
        else if (message == tavro::kCommandMessage)
            OnCommand(int(id));
    });
    m_map = std::make_unique<CImageCommandMap>(m_mapWindow.get());
    SetImageMap(m_map.get());
}

CPopupNoteDlg::~CPopupNoteDlg() {
    m_ending = true;
    SetImageMap(nullptr);
}

bool CPopupNoteDlg::OnInitDialog() {
    SetTransparency(kNoteAlpha, 0, false);
    // A child window has no opacity of its own: the page shows through an
    // effect. The snapshot's picture is drawn translucent by the layer.
    if (!isWindow() && liveEdit) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kNoteAlpha / kAlphaScale);
        setGraphicsEffect(effect);
        // Translucent: the page under it is painted first.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    SetMovable(true);
    const int authorLength = annotation ? int(annotation->author.size()) : 0;
    resize(tavro::PopupNoteWidthFor(authorLength), tavro::kPopupNoteMinHeight);

    m_map->RemoveAll();
    const tavro::PopupNoteLayout layout = tavro::LayoutPopupNote(width(), height(), 0);
    m_map->AddButton(std::make_unique<CImageCommandButton>(layout.close, m_mapWindow.get(), kCloseMessage, 0));
    for (const auto &[rect, id] : {std::pair{layout.title, kTitleLabel}, std::pair{layout.author, kAuthorLabel},
                                   std::pair{layout.date, kDateLabel}})
        m_map->AddButton(std::make_unique<CImageCommandButton>(rect, m_mapWindow.get(), tavro::kCommandMessage, id));
    m_map->GetButton(kDateButton)->SetAlign(tavro::kAlignRight);
    // Their commands have no handler: a press on the header drags the note
    // as one on its caption would.
    for (int i = kTitleButton; i <= kDateButton; ++i) m_map->GetButton(i)->active = false;
    UpdateTexts();

    CTalkClient *talks = tavro::BookTalkClient(book);
    const CTalk *talk = talks && !talkKey.empty() ? talks->FindTalk(talkKey) : nullptr;
    m_readOnly = readOnly || (talk && !talks->IsOwnTalk(talk)) || !book || !book->CanEditAnnots();
    m_edit->setReadOnly(m_readOnly);
    // A read-only note shows its text painted in blue; the pane's editor
    // keeps the edit for its caret.
    m_edit->setVisible(!m_readOnly || listEditor);
    if (m_readOnly) {
        QPalette p = m_edit->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::Text, Qt::blue);
        m_edit->setPalette(p);
    }
    LayoutControls();
    if (!m_readOnly || listEditor) {
        m_edit->moveCursor(QTextCursor::End);
        m_edit->ensureCursorVisible();
        m_edit->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void CPopupNoteDlg::UpdateTexts() {
    if (!annotation) return;
    SetBackgroundColor(annotation->color);
    m_title = annotation->subject;
    m_author = annotation->author;
    m_date = FormatTime(annotation->modificationTime);
    std::u16string text = CPopupNoteDlg::NormalizeBreaks(annotation->contents);
    CTalkClient *talks = tavro::BookTalkClient(book);
    if (const CTalk *talk = talks && !talkKey.empty() ? talks->FindTalk(talkKey) : nullptr;
        talk && !talk->contents.empty()) {
        text = CPopupNoteDlg::NormalizeBreaks(talk->GetContent());
        // The title is the first element beside the note's own text; an
        // entry of one element keeps the subject.
        for (const auto &[name, value] : talk->contents)
            if (name != talk->DefaultElement()) {
                m_title = value;
                break;
            }
        if (talk->talker) m_author = talk->talker->GetValue(u"nm");
        m_date = FormatStamp(talk->tstamp);
    }
    setWindowTitle(ToQ(m_title));
    m_edit->setPlainText(ToQ(text));
    if (m_map->GetCount() > kDateButton) {
        m_map->GetButton(kTitleButton)->SetText(Utf8(m_title));
        m_map->GetButton(kAuthorButton)->SetText(Utf8(m_author));
        m_map->GetButton(kDateButton)->SetText(Utf8(m_date));
    }
}

void CPopupNoteDlg::SetNoteColor(uint32_t color) {
    m_noteColor = color;
    SetBackgroundColor(color);
    LayoutControls();
    update();
}

QColor CPopupNoteDlg::HeaderTextColor() const {
    const uint32_t c = m_noteColor >= 0 ? uint32_t(m_noteColor) : annotation ? annotation->color : 0;
    return tavro::HeaderTextIsWhite(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)) ? Qt::white : Qt::black;
}

void CPopupNoteDlg::LayoutControls() {
    if (m_map->GetCount() <= kDateButton) return;
    tavro::QtCaptionPainter measure(font(), Qt::black);
    CImageCommandButton *date = m_map->GetButton(kDateButton);
    const int dateWidth = measure.textWidth(*date, date->caption) + kDatePadding;
    const tavro::PopupNoteLayout layout = tavro::LayoutPopupNote(width(), height(), dateWidth);
    m_edit->setGeometry(ToQRect(layout.edit));
    const QColor header = HeaderTextColor();
    const tavro::SkinColor headerColor = tavro::SkinRgb(header.red(), header.green(), header.blue());
    const SkinRect rects[] = {layout.close, layout.title, layout.author, layout.date};
    for (int i = kCloseButton; i <= kDateButton; ++i) {
        m_map->GetButton(i)->rect = rects[i];
        m_map->GetButton(i)->textColor = headerColor;
    }
    update();
}

void CPopupNoteDlg::resizeEvent(QResizeEvent *event) {
    CDialogSK::resizeEvent(event);
    LayoutControls();
}

int CPopupNoteDlg::ViewDpi() const {
    return book && book->m_bookView ? book->m_bookView->GetDpi() : QApplication::primaryScreen()->logicalDotsPerInch();
}

plat::Window *CPopupNoteDlg::ViewWindow() const {
    return book && book->m_bookView ? book->m_bookView->GetWindow() : nullptr;
}

QPoint CPopupNoteDlg::GlobalTopLeft() const {
    return isWindow() || !parentWidget() ? pos() : parentWidget()->mapToGlobal(pos());
}

void CPopupNoteDlg::SyncFromAnnotation() {
    if (!annotation || !book || replyMode) return;
    m_geometry = {annotation->popupOpen, annotation->popupX, annotation->popupY, annotation->popupWidth,
                  annotation->popupHeight};
    const int dpi = ViewDpi();
    if (m_geometry.width <= 0 || m_geometry.height <= 0) {
        m_geometry.width = tavro::UnscaleByDpi(width(), dpi);
        m_geometry.height = tavro::UnscaleByDpi(height(), dpi);
        m_geometry.x = annotation->rect[2];
        m_geometry.y = annotation->rect[1];
        annotation->popupX = m_geometry.x, annotation->popupY = m_geometry.y;
        annotation->popupWidth = m_geometry.width, annotation->popupHeight = m_geometry.height;
    }
    const tavro::BookPoint at = book->PagePointToDevice(annotation->page, float(m_geometry.x), float(m_geometry.y));
    QPoint place(at.x, at.y);
    if (plat::Window *view = ViewWindow()) {
        const plat::ui::Point global = view->clientToScreen({at.x, at.y});
        place = isWindow() || !parentWidget() ? QPoint(global.x, global.y)
                                              : parentWidget()->mapFromGlobal(QPoint(global.x, global.y));
    }
    resize(tavro::ScaleByDpi(m_geometry.width, dpi), tavro::ScaleByDpi(m_geometry.height, dpi));
    move(place);
    m_moved = false;
}

int CPopupNoteDlg::SyncToAnnotation() {
    plat::Window *view = ViewWindow();
    if (!annotation || !book || !view || replyMode || listEditor) return -1;
    annotation->SetPopupBitmap(CaptureSnapshot());
    PopupGeometry g = m_geometry;
    if (m_moved) {
        const QPoint global = GlobalTopLeft();
        const plat::ui::Point client = view->screenToClient({global.x(), global.y()});
        float x = 0, y = 0;
        if (book->DeviceToPagePointOn(annotation->page, &x, &y, client.x, client.y)) g.x = x, g.y = y;
    }
    const int dpi = ViewDpi();
    g.width = tavro::UnscaleByDpi(width(), dpi);
    g.height = tavro::UnscaleByDpi(height(), dpi);
    const bool changed = g.x != annotation->popupX || g.y != annotation->popupY || g.width != annotation->popupWidth ||
                         g.height != annotation->popupHeight;
    m_geometry = g;
    m_moved = false;
    return changed ? 1 : 0;
}

std::u16string CPopupNoteDlg::NormalizeBreaks(const std::u16string &text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::u16string CPopupNoteDlg::GetNoteText() const {
    return CPopupNoteDlg::NormalizeBreaks(FromQ(m_edit->toPlainText()));
}

std::unique_ptr<plat::Bitmap> CPopupNoteDlg::CaptureSnapshot() {
    if (!m_edit) return nullptr;
    QImage picture(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // The edit stays out: its text is painted with the window.
    const bool editShown = m_edit->isVisibleTo(this);
    m_edit->setVisible(false);
    // The picture is drawn translucent by the layer: no effect of its own.
    QGraphicsEffect *effect = graphicsEffect();
    if (effect) effect->setEnabled(false);
    m_snapshot = true;
    render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    m_snapshot = false;
    if (effect) effect->setEnabled(true);
    m_edit->setVisible(editShown);
    return plat::Bitmap::CreateFromScan0(picture.width(), picture.height(), int(picture.bytesPerLine()),
                                         plat::PixelFormat32bppPARGB, picture.constBits());
}

void CPopupNoteDlg::FinishPaint(QImage &buffer) {
    QPainter p(&buffer);
    const int w = width(), h = height();
    const tavro::PopupNoteLayout layout = tavro::LayoutPopupNote(w, h, 0);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    // The grips, in the client area less 1 pixel across and 2 down.
    const int right = w - 2, left = 1, bottom = h - 3;
    for (int cut : {kGripOuter, kGripInner}) {
        p.drawLine(right - cut, bottom, right, bottom - cut);
        p.drawLine(left + cut, bottom, left, bottom - cut);
    }
    const QRect edit = m_edit->geometry();
    p.fillRect(edit.adjusted(-kEditBackdrop, -kEditBackdrop, kEditBackdrop, kEditBackdrop), Qt::white);
    if (m_snapshot || (m_readOnly && !m_edit->isVisible())) {
        p.setFont(font());
        p.setPen(m_readOnly ? Qt::blue : Qt::black);
        p.drawText(edit, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQ(GetNoteText()));
    }
    const QRect close =
        m_map->GetCount() > kCloseButton ? ToQRect(m_map->GetButton(kCloseButton)->rect) : ToQRect(layout.close);
    p.setPen(Qt::black);
    p.drawRect(close.adjusted(0, 0, -1, -1));
    p.drawLine(close.topLeft(), close.bottomRight());
    p.drawLine(close.bottomLeft(), close.topRight());
}

// --- moving and sizing

void CPopupNoteDlg::OnMoving(SkinRect *rect) {
    QRect bounds;
    if (QWidget *parent = isWindow() ? nullptr : parentWidget())
        bounds = parent->rect();
    else if (QScreen *screen = this->screen())
        bounds = screen->geometry();
    if (bounds.isEmpty()) return;
    *rect = tavro::KeepInside(*rect, {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1});
    m_moved = true;
}

void CPopupNoteDlg::mousePressEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const tavro::PopupNoteCorner corner = tavro::PopupNoteCornerAt(width(), height(), p.x(), p.y());
        if (corner != tavro::PopupNoteCorner::None) {
            m_sizing = int(corner);
            m_sizeGrab = event->globalPosition().toPoint();
            m_sizeFrom = geometry();
            return;
        }
    }
    CDialogSK::mousePressEvent(event);
}

void CPopupNoteDlg::mouseMoveEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    if (m_sizing) {
        const QPoint d = event->globalPosition().toPoint() - m_sizeGrab;
        QRect r = m_sizeFrom;
        r.setBottom(std::max(r.top() + tavro::kPopupNoteMinHeight - 1, m_sizeFrom.bottom() + d.y()));
        if (m_sizing == int(tavro::PopupNoteCorner::BottomRight)) {
            r.setRight(std::max(r.left() + tavro::kPopupNoteMinWidth - 1, m_sizeFrom.right() + d.x()));
        } else {
            r.setLeft(std::min(r.right() - tavro::kPopupNoteMinWidth + 1, m_sizeFrom.left() + d.x()));
            m_moved = true;
        }
        setGeometry(r);
        return;
    }
    switch (tavro::PopupNoteCornerAt(width(), height(), p.x(), p.y())) {
        case tavro::PopupNoteCorner::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
        case tavro::PopupNoteCorner::BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
        default: unsetCursor(); break;
    }
    CDialogSK::mouseMoveEvent(event);
}

void CPopupNoteDlg::mouseReleaseEvent(QMouseEvent *event) {
    if (m_sizing && event->button() == Qt::LeftButton) {
        m_sizing = 0;
        return;
    }
    CDialogSK::mouseReleaseEvent(event);
}

// --- commands, closing and the focus

void CPopupNoteDlg::contextMenuEvent(QContextMenuEvent *event) {
    if (m_edit->geometry().contains(event->pos()) && m_edit->isVisible()) return;
    const int chosen = tavro::ShowPopupMenu(this, replyMode ? kReplyMenu : kNoteMenu, event->globalPos(),
                                            [](int, bool *, bool *) { return false; });
    if (chosen) OnCommand(chosen);
}

void CPopupNoteDlg::OnCommand(int id) {
    switch (id) {
        case kCmdCancelModification:
            SyncFromAnnotation();
            UpdateTexts();
            LayoutControls();
            break;
        case kCmdAddReply:
            if (!replyMode) PostToView(kKindAddReply);
            break;
        case kCmdShowAnnotList:
            if (!replyMode) PostToView(kKindShowInList);
            break;
        default: break;
    }
}

int CPopupNoteDlg::IndexInManager() const {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(book);
    return manager && annotation ? manager->IndexOf(annotation) : -1;
}

void CPopupNoteDlg::PostToView(int kind) {
    const int index = IndexInManager();
    if (book && book->m_bookView)
        book->m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kind, index >= 0 ? index : kNoIndex));
}

void CPopupNoteDlg::EndWindow() {
    if (m_ending) return;
    if (replyMode) {
        if (ownerClose) ownerClose();
        return;
    }
    const int index = IndexInManager();
    if (index >= 0 && book->m_bookView) {
        book->m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kKindCloseNote, index));
        return;
    }
    Dismiss();
}

void CPopupNoteDlg::Dismiss() {
    m_ending = true;
    hide();
    deleteLater();
}

void CPopupNoteDlg::EditLostFocus() {
    if (m_ending || !liveEdit) return;
    if (replyMode) {
        if (ownerClose) ownerClose();
        return;
    }
    const int index = IndexInManager();
    if (book && book->m_bookView)
        book->m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED,
                                    PackDocEventArg(kKindEndEdit, index >= 0 ? index : kNoIndex));
}

void CPopupNoteDlg::closeEvent(QCloseEvent *event) {
    // The owner of the window destroys it.
    event->ignore();
    EndWindow();
}

void CPopupNoteDlg::reject() { EndWindow(); }

void CPopupNoteDlg::changeEvent(QEvent *event) {
    CDialogSK::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isWindow()) return;
    // Losing the activation it had ends the window, as Cancel does.
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive && !m_ending)
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
}

bool CPopupNoteDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A menu over the window takes the focus only for a while.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) EditLostFocus();
    }
    return CDialogSK::eventFilter(watched, event);
}

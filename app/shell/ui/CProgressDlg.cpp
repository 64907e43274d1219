#include "shell/ui/CProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>

#include "gdiplus/GpBitmap.h"
#include "shell/SkinConfig.h"
#include "shell/ui/SkinPainting.h"
#include "ui/core/Prompt.h"

namespace {

// Dialog units of the box's template in pixels (Segoe UI 8 at 96 dpi,
// rows a little taller for the larger default font here).
QRect FromDialogUnits(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 2, w * 3 / 2, h * 2); }

// The built-in skin: pictures, key colour, slices and buttons.
constexpr int kBuiltInPlain = 229;
constexpr int kBuiltInCleared = 230;
constexpr int kBuiltInOver = 231;
constexpr int kBuiltInPushed = 232;
constexpr tavro::SkinColor kKeyColor = tavro::SkinRgb(0, 255, 0);
constexpr int kBuiltInSliceX = 190;
struct BuiltInButton {
    int id;
    tavro::SkinRect rect;
};
constexpr BuiltInButton kBuiltInButtons[] = {
    {CProgressDlg::kCancelId, {321, 15, 337, 32}},
    {CProgressDlg::kTitleId, {10, 2, 310, 20}},
    {CProgressDlg::kMessageId, {10, 28, 310, 46}},
    {CProgressDlg::kProgressId, {10, 21, 310, 27}},
};
constexpr tavro::SkinColor kTitleColor = tavro::SkinRgb(255, 255, 255);
constexpr tavro::SkinColor kMessageColor = tavro::SkinRgb(200, 200, 200);
constexpr int kFullPercent = 100;

int gShownBoxes = 0;

std::string Upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

CProgressDlg::CProgressDlg(QWidget *parent) : CDialogSK(parent) {
    if (std::unique_ptr<CIniFile> skin = OpenSkinConfig(GetSkinFile()))
        m_skinFile = skin->GetString("Skin", "ProgressBox", "");
    m_look = m_skinFile.empty() ? Look::Standard : Look::Skinned;
    setWindowTitle(QStringLiteral("Progress"));
}

CProgressDlg::~CProgressDlg() {
    if (m_counted) --gShownBoxes;
}

int CProgressDlg::ShownCount() { return gShownBoxes; }

uintptr_t CProgressDlg::CommandId(const std::string &name) {
    const std::string n = Upper(name);
    if (n == "TITLE") return kTitleId;
    if (n == "MESSAGE") return kMessageId;
    if (n == "CANCEL" || n == "CLOSE") return kCancelId;
    if (n == "PROGRESS") return kProgressId;
    const long id = std::strtol(name.c_str(), nullptr, 10);
    return id > 0 ? static_cast<uintptr_t>(id) : 0;
}

CImageCommandButton *CProgressDlg::button(int id) const {
    return m_map ? m_map->FindButton(tavro::kCommandMessage, static_cast<uintptr_t>(id)) : nullptr;
}

bool CProgressDlg::OnInitDialog() {
    if (m_look == Look::Standard) {
        buildStandardLook();
    } else {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        loadSkinnedLook();
        SetBackgroundMode({tavro::kDrawSliceToo, BackgroundMode().sliceX, BackgroundMode().sliceY, 0});
        if (GetBitmap()) resize(BitmapWidth(), BitmapHeight());
        if (CImageCommandButton *title = button(kTitleId); title && !m_title.empty()) title->caption = m_title;
    }
    if (QWidget *p = parentWidget()) {
        const QRect r = p->window()->frameGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    return true;
}

void CProgressDlg::buildStandardLook() {
    setFixedSize(FromDialogUnits(0, 0, 167, 33).size());
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(FromDialogUnits(0, 13, 166, 6));
    m_bar->setRange(0, kFullPercent);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_titleLabel = new QLabel(QStringLiteral("Downloading file..."), this);
    m_titleLabel->setGeometry(FromDialogUnits(3, 2, 164, 8));
    m_messageLabel = new QLabel(this);
    m_messageLabel->setGeometry(FromDialogUnits(3, 25, 113, 8));
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setGeometry(FromDialogUnits(123, 20, 43, 12));
    m_cancelButton->setAutoDefault(false);
    QObject::connect(m_cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    m_cancelButton->setVisible(m_cancellable);
    m_cancelButton->setEnabled(m_cancellable);
    if (!m_title.empty()) m_titleLabel->setText(QString::fromStdString(m_title));
    // The standard look paints as a dialog does.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CProgressDlg::loadSkinnedLook() {
    m_mapWindow =
        std::make_unique<tavro::QtImageMapWindow>(this, [this](uint32_t, uintptr_t id, intptr_t) { onCommand(id); });
    m_map = std::make_unique<CImageCommandMap>(m_mapWindow.get());
    m_map->SetTarget(m_mapWindow.get());
    if (LoadSkinButtons(*m_map, m_skinFile, CommandId) >= 1) {
        SetBitmap(m_map->TakeBackground());
        if (std::unique_ptr<CIniFile> sub = OpenSkinConfig(m_skinFile)) {
            const int transparency = sub->GetInt("View", "Transparency", kFullPercent);
            int r = 0, g = 0, b = 0;
            if (std::sscanf(sub->GetString("View", "TransparentColor", "").c_str(), "%d,%d,%d", &r, &g, &b) == 3)
                SetTransparency(static_cast<uint8_t>(std::clamp(transparency, 0, kFullPercent) * 255 / kFullPercent),
                                tavro::SkinRgb(r & 0xFF, g & 0xFF, b & 0xFF), true);
        }
    } else {
        m_look = Look::BuiltIn;
        m_map->RemoveAll();
        m_map->SetOverBitmap(tavro::LoadBuiltInSkinPicture(kBuiltInOver));
        m_map->SetPushedBitmap(tavro::LoadBuiltInSkinPicture(kBuiltInPushed));
        m_map->SetClearedBitmap(tavro::LoadBuiltInSkinPicture(kBuiltInCleared));
        SetBitmapResource(kBuiltInPlain);
        SetBackgroundMode({tavro::kDrawSlice, kBuiltInSliceX, -1, 0});
        for (const BuiltInButton &b : kBuiltInButtons)
            m_map->AddButton(std::make_unique<CImageCommandButton>(b.rect, m_mapWindow.get(), tavro::kCommandMessage,
                                                                   static_cast<uintptr_t>(b.id)));
        SetTransparency(255, kKeyColor, true);
    }
    if (CImageCommandButton *progress = button(kProgressId)) progress->active = false;
    if (CImageCommandButton *cancel = button(kCancelId); cancel && !m_cancellable)
        cancel->shown = cancel->active = false;
    if (CImageCommandButton *title = button(kTitleId)) {
        title->active = false;
        title->caption.clear();
        title->textColor = kTitleColor;
    }
    if (CImageCommandButton *message = button(kMessageId)) {
        message->active = false;
        message->caption.clear();
        message->textColor = kMessageColor;
    }
    SetImageMap(m_map.get());
}

void CProgressDlg::FinishPaint(QImage &buffer) {
    CImageCommandButton *bar = button(kProgressId);
    if (!bar) return;
    // The bar's first column stretched over the filled part, so the fill
    // takes the colour the picture has at the bar's left edge.
    const tavro::SkinRect r = bar->DrawnRect().intersected({0, 0, buffer.width(), buffer.height()});
    const int fill = tavro::ProgressFillWidth(r, m_percent);
    for (int y = r.top; y < r.bottom; ++y) {
        auto *row = reinterpret_cast<QRgb *>(buffer.scanLine(y));
        for (int x = r.left + 1; x < r.left + fill; ++x) row[x] = row[r.left];
    }
}

bool CProgressDlg::SetProgress(int position, int range) {
    const int percent = tavro::ProgressPercent(position, range);
    if (percent != m_percent) {
        m_percent = percent;
        if (m_bar)
            m_bar->setValue(std::clamp(percent, 0, kFullPercent));
        else
            repaint();
        place();
    }
    // Only the box takes input while it shows (it is application-modal).
    if (m_cancellable) QCoreApplication::processEvents();
    return !m_cancelled;
}

void CProgressDlg::SetMessage(const std::string &text) {
    if (CImageCommandButton *message = button(kMessageId)) {
        message->caption = text;
        update();
    } else if (m_messageLabel) {
        m_messageLabel->setText(QString::fromStdString(text));
    }
    repaint();
}

void CProgressDlg::EnableCancel(const char *caption) {
    m_cancellable = true;
    if (m_map) {
        if (CImageCommandButton *cancel = button(kCancelId)) cancel->shown = cancel->active = true;
        repaint();
    } else if (m_cancelButton) {
        m_cancelButton->setVisible(true);
        m_cancelButton->setEnabled(true);
        if (caption) m_cancelButton->setText(QString::fromUtf8(caption));
    }
}

void CProgressDlg::SetPlacement(QWidget *reference, int hAlign, int vAlign, int offsetX, int offsetY) {
    m_placeAt = reference;
    m_hAlign = hAlign;
    m_vAlign = vAlign;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    if (reference && (hAlign > 0 || vAlign > 0)) place();
}

void CProgressDlg::place() {
    if (!m_placeAt || (m_hAlign <= 0 && m_vAlign <= 0)) return;
    const QPoint origin = m_placeAt->mapToGlobal(QPoint(0, 0));
    const QRect client(origin, m_placeAt->size());
    const QRect box = frameGeometry();
    const tavro::SkinPoint at = tavro::PlaceBesides(
        {client.left(), client.top(), client.left() + client.width(), client.top() + client.height()},
        {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()}, m_hAlign, m_vAlign, m_offsetX,
        m_offsetY);
    move(at.x, at.y);
    update();
}

void CProgressDlg::OnCancel() {
    if (!m_cancellable) return;
    m_cancelled = true;
    hide();
}

void CProgressDlg::onCommand(uintptr_t id) {
    if (id == kCancelId) OnCancel();
}

void CProgressDlg::reject() { OnCancel(); }

void CProgressDlg::closeEvent(QCloseEvent *event) {
    event->ignore();
    OnCancel();
}

void CProgressDlg::showEvent(QShowEvent *event) {
    CDialogSK::showEvent(event);
    if (!m_counted) ++gShownBoxes, m_counted = true;
}

void CProgressDlg::hideEvent(QHideEvent *event) {
    CDialogSK::hideEvent(event);
    if (m_counted) --gShownBoxes, m_counted = false;
}

std::unique_ptr<CProgressDlg> ShowProgressBox(const std::string &title, QWidget *parent, bool cancellable) {
    QWidget *owner = parent ? parent : QApplication::activeWindow();
    auto box = std::make_unique<CProgressDlg>(owner);
    box->SetTitle(title);
    box->SetCancellable(cancellable);
    box->OnInitDialog();
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->repaint();
    return box;
}

void SetProgressMessage(CProgressDlg *box, const std::string &text) {
    if (box) box->SetMessage(text);
}

void SetProgressPosition(CProgressDlg *box, int position, int range) {
    if (!box) return;
    box->SetProgress(position, range);
    box->repaint();
}

void SetProgressPlacement(CProgressDlg *box, QWidget *reference, int hAlign, int vAlign) {
    if (box) box->SetPlacement(reference, hAlign, vAlign, 0, 0);
}

bool IsProgressCancelled(const CProgressDlg *box) { return !box || box->IsCancelled(); }

namespace tavro {
namespace {

class SkinnedProgress : public plat::Progress {
public:
    SkinnedProgress(QWidget *parent, const std::string &title, bool cancellable)
        : box_(ShowProgressBox(title, parent, cancellable)) {}
    void setText(const std::string &text) override { SetProgressMessage(box_.get(), text); }
    void setRange(int minimum, int maximum) override {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    void setPosition(int position) override {
        SetProgressPosition(box_.get(), position - minimum_, maximum_ - minimum_);
    }
    bool cancelled() const override { return IsProgressCancelled(box_.get()); }

private:
    std::unique_ptr<CProgressDlg> box_;
    int minimum_ = 0, maximum_ = kFullPercent;
};

}  // namespace

std::unique_ptr<plat::Progress> BeginSkinnedProgress(QWidget *parent, const std::string &title, bool cancellable) {
    return std::make_unique<SkinnedProgress>(parent, title, cancellable);
}

}  // namespace tavro

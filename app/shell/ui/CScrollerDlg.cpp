#include "shell/ui/CScrollerDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "gdiplus/GpBitmap.h"
#include "shell/AppViewSettings.h"
#include "shell/ScrollerRepeat.h"
#include "shell/ui/SkinPainting.h"
#include "ui/core/Services.h"

namespace {

// Template 351: 28 x 32 dialog units of Segoe UI 9.
constexpr int kDefaultWidth = 49;
constexpr int kDefaultHeight = 60;
constexpr double kAlphaScale = 255.0;

}  // namespace

CScrollerDlg::CScrollerDlg(QWidget *owner)
    : CDialogSK(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(kDefaultWidth, kDefaultHeight);
    m_repeat = std::make_unique<tavro::ScrollerRepeat>(
        plat::services().timers, [] { return tavro::AppViewSettings().ScrollDelay; }, [this] { send(); });
}

CScrollerDlg::~CScrollerDlg() = default;

bool CScrollerDlg::OnInitDialog() {
    if (imageId) {
        if (imageType.empty()) {
            SetBitmapResource(imageId);
        } else if (std::unique_ptr<plat::Bitmap> image = tavro::LoadBuiltInSkinPicture(imageId)) {
            // Its own alpha shows through: nothing keyed out.
            setAttribute(Qt::WA_TranslucentBackground);
            SetBitmap(std::move(image));
            m_withImage = true;
        }
    }
    SetBackgroundMode({tavro::kDrawSliceToo, BackgroundMode().sliceX, BackgroundMode().sliceY, 0});
    if (GetBitmap()) resize(BitmapWidth(), BitmapHeight());
    const int start = fade ? idleAlpha : hoverAlpha;
    setOpacity(start);
    return true;
}

void CScrollerDlg::setOpacity(int alpha) {
    if (m_withImage)
        UpdateLayeredImage(alpha);
    else
        SetTransparency(static_cast<uint8_t>(std::clamp(alpha, 0, 255)), colorKey, useColorKey);
}

void CScrollerDlg::UpdateLayeredImage(int alpha) {
    if (!m_withImage) return;
    setWindowOpacity(std::clamp(alpha, 0, 255) / kAlphaScale);
    update();
}

bool CScrollerDlg::IsHeld() const { return m_repeat->Running(); }

void CScrollerDlg::send() {
    if (m_sink) m_sink(command);
}

void CScrollerDlg::OnLButtonDown() {
    if (QWidget *owner = parentWidget()) owner->setFocus();
    m_repeat->Press(repeat);
}

void CScrollerDlg::mousePressEvent(QMouseEvent *event) {
    // No drag: the scroller is a button.
    if (event->button() == Qt::LeftButton) OnLButtonDown();
}

void CScrollerDlg::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) OnLButtonDown();
}

void CScrollerDlg::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) m_repeat->Release(repeat);
}

void CScrollerDlg::enterEvent(QEnterEvent *event) {
    if (fade) setOpacity(hoverAlpha);
    CDialogSK::enterEvent(event);
}

void CScrollerDlg::leaveEvent(QEvent *event) {
    if (fade) setOpacity(idleAlpha);
    CDialogSK::leaveEvent(event);
}

void CScrollerDlg::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (closable) close();
        return;
    }
    CDialogSK::keyPressEvent(event);
}

void CScrollerDlg::closeEvent(QCloseEvent *event) {
    if (closable)
        CDialogSK::closeEvent(event);
    else
        event->ignore();
}

void CScrollerDlg::reject() {
    if (closable) CDialogSK::reject();
}

void CScrollerDlg::accept() {
    if (closable) CDialogSK::accept();
}

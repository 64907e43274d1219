#include "shell/ui/CXTPStyleDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameLooks.h"
#include "ui/core/WindowPlacement.h"

namespace tavro {

CXTPStyleDialog::CXTPStyleDialog(QWidget *parent, QString placementName)
    : QDialog(parent), placementName_(std::move(placementName)) {
    setSizeGripEnabled(true);
}

CXTPStyleDialog::~CXTPStyleDialog() = default;

void CXTPStyleDialog::ApplyStoredPlacement(const QString &name) {
    const std::optional<plat::WindowPlacement> p = plat::LoadDialogPlacement(name.toStdString());
    if (!p) return;
    QRect r(QPoint(p->left, p->top), QPoint(p->right - 1, p->bottom - 1));
    std::vector<QRect> screens;
    for (QScreen *s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
    if (QScreen *primary = QGuiApplication::primaryScreen())
        r = BringOntoScreen(r, screens, primary->availableGeometry());
    setGeometry(r);
}

bool CXTPStyleDialog::OnInitDialog() {
    if (!placementName_.isEmpty()) ApplyStoredPlacement(placementName_);
    if (CMainFrame *frame = CMainFrame::MainFrame()) {
        theme_ = frame->dialogTheme();
        ApplyTheme();
        frame->addThemedDialog(this);
    }
    return true;
}

void CXTPStyleDialog::ApplyTheme() {
    const int index = LookIndexOfDialogTheme(theme_);
    const Look *look = LookOf(index);
    if (!look) return;  // the dialog keeps the look it has
    appliedLook_ = index;
    ApplyLookPalette(this, *look, true);
}

int CXTPStyleDialog::SetTheme(int theme, int) {
    theme_ = theme;
    UpdateData(true);
    ApplyTheme();
    ApplyControlTheme();
    return 1;
}

void CXTPStyleDialog::showEvent(QShowEvent *event) {
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CXTPStyleDialog::done(int result) {
    if (!placementName_.isEmpty()) {
        const QRect r = geometry();
        plat::WindowPlacement p;
        p.left = r.left(), p.top = r.top(), p.right = r.right() + 1, p.bottom = r.bottom() + 1;
        plat::SaveDialogPlacement(placementName_.toStdString(), p);
    }
    QDialog::done(result);
}

}  // namespace tavro

#include "shell/ui/CSignedPDFBar.h"

#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "shell/ShellStrings.h"
#include "shell/ui/ShellText.h"

namespace tavro {

namespace {

constexpr int kCloseTipString = 484;
constexpr int kTitleString = 4264, kTextString = 4265, kDetailString = 4266, kDetailTipString = 4267;

}  // namespace

QString SignedBarMarkup() {
    return QStringLiteral("<StackPanel Orientation='Horizontal'>") +
           QStringLiteral("<Image Source='%1'/>").arg(kSignedSealBitmap) +
           QStringLiteral("\t\t<TextBlock Padding='10, 0, 0, 0' VerticalAlignment='Center'><Bold>") +
           ShellText(kTitleString, "[ Signed PDF ]").toHtmlEscaped() + QStringLiteral("</Bold></TextBlock>") +
           QStringLiteral("\t\t<TextBlock Padding='10, 0, 20, 0' VerticalAlignment='Center'>") +
           ShellText(kTextString, "This document is digitally signed and not allowed to edit.").toHtmlEscaped() +
           QStringLiteral("</TextBlock>") + QStringLiteral("</StackPanel>");
}

CSignedPDFBar::CSignedPDFBar(QWidget *parent) : plat::MessageBar(parent) {
    setObjectName(QStringLiteral("CSignedPDFBar"));
    setProperty("tavroCommandId", kSignedBarId);
    closeButton()->setToolTip(ShellText(kCloseTipString, "Close"));
    QPushButton *detail = addButton(kCmdSignedDetail, ShellText(kDetailString, "Detail Information"));
    detail->setToolTip(ShellText(kDetailTipString, "Check the policy for the digital signed document."));
    label()->setImage(kSignedSealBitmap, QImage(QStringLiteral(":/shell/art/seal-696.png")));
    setMarkup(SignedBarMarkup());
}

void CSignedPDFBar::paintEvent(QPaintEvent *event) {
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
    plat::MessageBar::paintEvent(event);
}

}  // namespace tavro

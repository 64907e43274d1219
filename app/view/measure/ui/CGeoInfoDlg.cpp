#include "view/measure/ui/CGeoInfoDlg.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

constexpr int kPopupOffset = 5;
const QString kWidestValue = QStringLiteral("-000.00000");

}  // namespace

CGeoInfoDlg::CGeoInfoDlg(QWidget *parent, std::function<void()> onClose)
    : QDialog(parent, Qt::Tool), onClose_(std::move(onClose)) {
    setWindowTitle(QStringLiteral("Coordinates"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    first_ = new QLabel(QStringLiteral("-"));
    second_ = new QLabel(QStringLiteral("-"));
    // Room for the widest value, so the window never clips one.
    for (QLabel *l : {first_, second_}) l->setMinimumWidth(l->fontMetrics().horizontalAdvance(kWidestValue));
    first_->setObjectName(QString::number(kFirstText));
    second_->setObjectName(QString::number(kSecondText));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Latitude:"), first_);
    form->addRow(QStringLiteral("Longitude:"), second_);
}

void CGeoInfoDlg::SetCoordinates(double first, double second) {
    // asprintf formats without the locale: always a point.
    first_->setText(QString::asprintf("%.4f", first));
    second_->setText(QString::asprintf("%.4f", second));
}

QString CGeoInfoDlg::text(int id) const {
    return id == kFirstText ? first_->text() : id == kSecondText ? second_->text() : QString();
}

void CGeoInfoDlg::keyPressEvent(QKeyEvent *) { close(); }

void CGeoInfoDlg::closeEvent(QCloseEvent *event) {
    if (onClose_) onClose_();
    QDialog::closeEvent(event);
}

namespace tavro {

std::unique_ptr<GeoInfoPopup> ShowGeoInfoPopup(QWidget *host, std::function<void()> onClose) {
    auto popup = std::make_unique<CGeoInfoDlg>(host ? host->parentWidget() : nullptr, std::move(onClose));
    if (host) popup->move(host->mapToGlobal(QPoint(kPopupOffset, kPopupOffset)));
    popup->show();
    return popup;
}

}  // namespace tavro

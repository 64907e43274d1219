#pragma once
// The coordinate popup of the measure layer: a small tool window that takes
// no focus from the pages and shows the map coordinates under the pointer;
// closing it, or any key while it has the focus, hands the host window
// back its hand tool.
#include <QDialog>
#include <functional>
#include <memory>

#include "view/measure/CLayerMeasure.h"

class QLabel;

class CGeoInfoDlg : public QDialog, public GeoInfoPopup {
public:
    static constexpr int kFirstText = 1179;
    static constexpr int kSecondText = 1180;
    // onClose: the owner's part of closing (its hand tool and focus).
    CGeoInfoDlg(QWidget *parent, std::function<void()> onClose);

    void SetCoordinates(double first, double second) override;
    bool IsVisible() const override { return isVisible(); }
    QString text(int id) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *first_;
    QLabel *second_;
    std::function<void()> onClose_;
};

namespace tavro {

// The popup beside host: its client area's top-left corner plus 5 pixels
// each way, shown without activation.
std::unique_ptr<GeoInfoPopup> ShowGeoInfoPopup(QWidget *host, std::function<void()> onClose);

}  // namespace tavro

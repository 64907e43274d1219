#pragma once
// The message bar over the page view for digitally signed documents: the
// seal picture, "[ Signed PDF ]" in bold, the explanation, the "Detail
// Information" button (command 35001) and the close box.
#include "commands/CommandIds.h"
#include "ui/qt/MessageBar.h"

namespace tavro {

constexpr int kSignedBarId = 59398;
constexpr int kSignedSealBitmap = 696;

// The bar's markup, in the order the bar builds it.
QString SignedBarMarkup();

class CSignedPDFBar : public plat::MessageBar {
public:
    explicit CSignedPDFBar(QWidget *parent = nullptr);

protected:
    // Inside the frame's tool bar area the background is not filled for it.
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace tavro

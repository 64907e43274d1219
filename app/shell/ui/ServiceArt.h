#pragma once
// The content service's pictures, drawn for this program: the generic user
// picture (210 x 210, its central 200 x 200 the picture proper inside a
// 5-pixel margin), the icons made from its centre and the round picture of
// the account pop-up.
#include <QImage>
#include <QPixmap>
#include <QSize>

namespace tavro {

constexpr int kUserPictureSide = 210;
constexpr int kIconSourceSide = 200;
// Set on a ribbon button while it shows one of these pictures in place of
// its command's icon.
constexpr const char *kCustomIconProperty = "tavroCustomIcon";

QImage GenericUserPicture();
// The picture's central 200 x 200 pixels (the whole side when smaller)
// scaled to the size.
QPixmap IconFromCentre(const QImage &picture, QSize size);
// The log-in control's picture.
QPixmap CreateLoginButtonIcon(QSize size);
// The "Secured Document" badge's picture (null when its artwork is
// missing): the padlock on white inside the grey margin.
QImage SecuredDocumentPicture();
QPixmap CreateSecuredDocumentIcon(QSize size);
// The user picture clipped to the ellipse inside the size less a pixel.
QPixmap RoundUserPicture(QSize size);

}  // namespace tavro

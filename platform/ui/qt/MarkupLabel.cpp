#include "ui/qt/MarkupLabel.h"

#include "ui/qt/Markup.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace plat {

MarkupLabel::MarkupLabel(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    document_.setDocumentMargin(2);
    document_.setDefaultFont(font());
}

void MarkupLabel::setImage(int resource, const QImage &image) {
    document_.addResource(QTextDocument::ImageResource, QUrl(MarkupImageUrl(resource)), image);
    if (!markup_.isEmpty()) setMarkup(markup_);
}

void MarkupLabel::setMarkup(const QString &markup) {
    markup_ = markup;
    document_.setDefaultFont(font());
    document_.setHtml(MarkupToRichText(markup));
    updateGeometry();
    update();
}

QSize MarkupLabel::sizeHint() const {
    const QSizeF s = document_.size();
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QPointF MarkupLabel::origin() const { return QPointF(0, std::max(0.0, (height() - document_.size().height()) / 2)); }

void MarkupLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.translate(origin());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    document_.documentLayout()->draw(&p, context);
}

QString MarkupLabel::linkAt(const QPoint &pos) const {
    return document_.documentLayout()->anchorAt(QPointF(pos) - origin());
}

void MarkupLabel::mouseMoveEvent(QMouseEvent *e) {
    setCursor(linkAt(e->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void MarkupLabel::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    const QString link = linkAt(e->position().toPoint());
    if (!link.isEmpty() && onLink) onLink(link);
}

}  // namespace plat

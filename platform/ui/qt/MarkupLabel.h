#pragma once
// A label that shows markup (see Markup.h), with bitmaps by resource
// number and links that report their address.
#include <QImage>
#include <QTextDocument>
#include <QWidget>
#include <functional>

namespace plat {

class MarkupLabel : public QWidget {
public:
    explicit MarkupLabel(QWidget *parent = nullptr);

    // Resource pictures an Image element names; set before the markup.
    void setImage(int resource, const QImage &image);
    void setMarkup(const QString &markup);
    QString plainText() const { return document_.toPlainText(); }
    std::function<void(const QString &address)> onLink;

    // The link address at a point, empty for none.
    QString linkAt(const QPoint &p) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPointF origin() const;
    QTextDocument document_;
    QString markup_;
};

}  // namespace plat

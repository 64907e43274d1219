#include "ui/qt/QtClipboard.h"

#include "ui/qt/QtImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace plat {

QString ClipboardMimeType(std::string_view format) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"") +
           QString::fromUtf8(format.data(), qsizetype(format.size())) + '"';
}

bool QtClipboard::set(const ClipboardContents &contents) {
    auto *mime = new QMimeData;
    if (contents.text) mime->setText(QString::fromStdString(*contents.text));
    if (contents.image) mime->setImageData(ToQImage(*contents.image));
    for (const auto &[name, bytes] : contents.formats)
        mime->setData(ClipboardMimeType(name),
                      QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(mime);  // takes ownership
    return true;
}

QtClipboard::~QtClipboard() { QObject::disconnect(changes_); }

void QtClipboard::watchChanges() {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        changes_ = QObject::connect(clipboard, &QClipboard::dataChanged, [this] { notifyChanged(); });
}

void QtClipboard::clear() { QGuiApplication::clipboard()->clear(); }

std::optional<std::string> QtClipboard::text() const {
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText()) return std::nullopt;
    return mime->text().toStdString();
}

std::optional<Image> QtClipboard::image() const {
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage()) return std::nullopt;
    return FromQImage(qvariant_cast<QImage>(mime->imageData()));
}

std::optional<Bytes> QtClipboard::data(std::string_view format) const {
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const QString type = ClipboardMimeType(format);
    if (!mime || !mime->hasFormat(type)) return std::nullopt;
    const QByteArray bytes = mime->data(type);
    return Bytes(bytes.begin(), bytes.end());
}

bool QtClipboard::hasFormat(std::string_view format) const {
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(ClipboardMimeType(format));
}

}  // namespace plat

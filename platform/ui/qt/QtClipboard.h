#pragma once
// plat::Clipboard over QClipboard. A registered format ("TAVRO_PRO") travels
// under Qt's MIME type for a registered format of that name,
// application/x-qt-windows-mime;value="TAVRO_PRO".
#include "ui/core/Clipboard.h"

#include <QMetaObject>
#include <QString>

namespace plat {

class QtClipboard : public Clipboard {
public:
    QtClipboard() = default;
    ~QtClipboard() override;
    bool set(const ClipboardContents &contents) override;
    void clear() override;
    std::optional<std::string> text() const override;
    std::optional<Image> image() const override;
    std::optional<Bytes> data(std::string_view format) const override;
    bool hasFormat(std::string_view format) const override;

protected:
    // QClipboard::dataChanged.
    void watchChanges() override;

private:
    QMetaObject::Connection changes_;
};

QString ClipboardMimeType(std::string_view format);

}  // namespace plat

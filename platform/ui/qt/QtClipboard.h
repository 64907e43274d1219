#pragma once
// plat::Clipboard over QClipboard. A registered format travels as the MIME
// type "application/x-tavro-clip;name=" + its percent-encoded name.
#include "ui/core/Clipboard.h"

#include <QString>

namespace plat {

class QtClipboard : public Clipboard {
public:
    bool set(const ClipboardContents &contents) override;
    void clear() override;
    std::optional<std::string> text() const override;
    std::optional<Image> image() const override;
    std::optional<Bytes> data(std::string_view format) const override;
    bool hasFormat(std::string_view format) const override;
};

QString ClipboardMimeType(std::string_view format);

}  // namespace plat

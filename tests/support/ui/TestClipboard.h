#pragma once
// A clipboard of the process's own.
#include "ui/core/Clipboard.h"

namespace plat::test {

class TestClipboard : public Clipboard {
public:
    bool set(const ClipboardContents &contents) override {
        contents_ = contents;
        ++setCount_;
        notifyChanged();
        return true;
    }
    void clear() override { contents_ = {}; }
    std::optional<std::string> text() const override { return contents_.text; }
    std::optional<Image> image() const override { return contents_.image; }
    std::optional<Bytes> data(std::string_view format) const override {
        auto it = contents_.formats.find(std::string(format));
        return it == contents_.formats.end() ? std::nullopt : std::optional<Bytes>(it->second);
    }
    bool hasFormat(std::string_view format) const override { return contents_.formats.count(std::string(format)) != 0; }

    const ClipboardContents &contents() const { return contents_; }
    int setCount() const { return setCount_; }

private:
    ClipboardContents contents_;
    int setCount_ = 0;
};

}  // namespace plat::test

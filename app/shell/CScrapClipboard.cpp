#include "shell/CScrapClipboard.h"

#include <unistd.h>

#include <cmath>
#include <cstring>

#include "shell/ShellHelpers.h"
#include "ui/core/Clipboard.h"
#include "ui/core/Services.h"

const char CScrapClipboard::kFormat[] = "TAVRO_PRO";

namespace {
constexpr size_t kRectSize = 4 * sizeof(double);
static_assert(kRectSize + sizeof(double) == CScrapClipboard::kHeaderSize);
}  // namespace

bool CScrapClipboard::Put(plat::Window *, const double rect[4], const std::string &fragmentPath) {
    plat::Clipboard *clipboard = plat::services().clipboard;
    if (!clipboard) return false;
    std::vector<uint8_t> file;
    int64_t size = 0;
    if (access(fragmentPath.c_str(), R_OK) != 0) return false;
    ReadFileToBuffer(&file, &size, fragmentPath);
    plat::Bytes block(kHeaderSize + size_t(size));
    const double length = double(size);
    memcpy(block.data(), rect, kRectSize);
    memcpy(block.data() + kRectSize, &length, sizeof length);
    if (size > 0) memcpy(block.data() + kHeaderSize, file.data(), size_t(size));
    plat::ClipboardContents contents;
    contents.formats[kFormat] = std::move(block);
    return clipboard->set(contents);
}

bool CScrapClipboard::Get(plat::Window *, double rect[4], const std::string &targetPath) {
    plat::Clipboard *clipboard = plat::services().clipboard;
    if (!clipboard || !clipboard->hasFormat(kFormat)) return false;
    std::optional<plat::Bytes> block = clipboard->data(kFormat);
    if (!block || block->size() < kHeaderSize) return false;
    double length = 0;
    memcpy(&length, block->data() + kRectSize, sizeof length);
    if (!std::isfinite(length) || length < 0 || length > double(block->size() - kHeaderSize)) return false;
    const size_t n = size_t(length);  // truncated, as the writer's count is whole
    memcpy(rect, block->data(), kRectSize);
    return WriteBufferToFile(block->data() + kHeaderSize, n, targetPath);
}

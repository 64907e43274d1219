#include "document/RichContentsEdit.h"

#include <atomic>

namespace tavro {

namespace {
std::atomic<RichContentsEditor *> installedEditor{nullptr};
}

void SetRichContentsEditor(RichContentsEditor *editor) { installedEditor.store(editor); }

RichContentsEditor *GetRichContentsEditor() { return installedEditor.load(); }

}  // namespace tavro

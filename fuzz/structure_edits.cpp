// Arbitrary bytes opened as a document whose outline and attachments are
// edited and written as an incremental update into memory: the name-tree
// walks, the flattening of the tree and the outline links follow whatever
// the file says (cycles, wrong Parent links, direct values, deep trees).
#include <cstdint>
#include <memory>
#include <string>

#include "DocumentBytes.h"
#include "MemoryOutput.h"
#include "ScratchFolder.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "document/EngineDocument.h"
#include "document/OutlineTree.h"
#include "writer/Encoders.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EmbeddedFileTree.h"
#include "writer/update/OutlineEditor.h"

namespace {

// Entries read and items edited at most: enough to reach every path.
constexpr int kMaxEntries = 16;

OutlineEntry *Item(PtrList *list, int i) {
    return list && i < list->getLength() ? static_cast<OutlineEntry *>(list->get(i)) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("fuzz_structure_edits");
    if (folder.empty() || size > tavro::fuzz::kMaxDrawnInput) return 0;
    tavro::fuzz::QuietEngineErrors();
    XTavroIncrementalWriter writer{int32_t(size)};
    if (writer.AttachDocument(tavro::fuzz::OpenDocumentBytes(data, size)) != xwOk) return 0;
    EngineDocument *doc = writer.getDocument();
    if (!doc->isOk()) return 0;
    CDocUpdateEditor editor(folder.c_str());
    editor.AttachWriter(&writer, 0);

    CEmbeddedFileTree files;
    files.document = doc;
    files.editor = &editor;
    files.writer = &writer;
    const int count = files.GetCount();
    for (int i = 0; i < count && i < kMaxEntries; ++i) {
        const tavro::DynStringPtr name(files.GetName(i));
        const tavro::DynStringPtr fileName(files.GetFileName(i));
        files.GetFileStreamNumber(i);
    }
    if (std::unique_ptr<CEncoder> chain = files.NewEmbeddedFileStream(4, nullptr, nullptr)) {
        chain->Put(reinterpret_cast<const uint8_t *>("data"), 4);
        files.AddStream(u"a.txt", "a.txt", nullptr, std::move(chain));
    }
    files.Remove(0);

    COutlineEditor outline;
    outline.SetDocument(doc, &editor, doc->getOutline());
    OutlineTree *tree = outline.GetTree();
    OutlineEntry *first = Item(tree ? tree->getItems() : nullptr, 0);
    if (first) {
        outline.ExpandItem(first);
        OutlineEntry *kid = Item(first->getKids(), 0);
        if (kid) outline.MoveItem(kid, nullptr, 0);
        outline.CollapseItem(first);
        outline.MoveItem(first, nullptr, kMaxEntries);
    }
    outline.AddItem(first, 0, u"New", 1);
    if (OutlineEntry *last = Item(tree ? tree->getItems() : nullptr, 0)) outline.DeleteItem(last, true);

    tavro::fuzz::WriteToMemory(writer);
    outline.Reset();
    editor.DetachWriter();
    return 0;
}

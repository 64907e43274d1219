#include "book/UpdateEditingService.h"

#include <sys/stat.h>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "writer/Encoders.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/AddDataStore.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/CustomDataDict.h"
#include "writer/update/OutlineEditor.h"

namespace tavro {
namespace {

// Private form data kept in AddData: larger blocks are not read.
constexpr size_t kMaxPrivateData = size_t(64) << 20;

}  // namespace

UpdateEditingService::UpdateEditingService() = default;
UpdateEditingService::~UpdateEditingService() { Detach(); }

void UpdateEditingService::Attach(EngineDocument *document, const std::string &tempFolder, bool encrypted,
                                  const std::string &) {
    Detach();
    if (!document || !document->isOk() || !document->getXRef()) return;
    // The update is appended to the file as it is on disk.
    struct stat st;
    const DynString *name = document->getFileName();
    int64_t base = CDocUpdateEditor::kNoBaseFile;
    if (name && stat(name->getCString(), &st) == 0 && st.st_size < tavro::kMaxFileOffset) base = int64_t(st.st_size);
    auto writer = std::make_unique<XTavroIncrementalWriter>(base);
    if (writer->AttachDocument(document) != xwOk) {
        writer->DetachDocument();
        return;
    }
    document_ = document;
    writer_ = std::move(writer);
    editor_ = std::make_unique<CDocUpdateEditor>(tempFolder.empty() ? nullptr : tempFolder.c_str());
    editor_->AttachWriter(writer_.get(), encrypted ? 1 : 0);
    outline_ = std::make_unique<COutlineEditor>();
    outline_->SetDocument(document, editor_.get(), document->getOutline());
}

std::map<std::string, std::string> UpdateEditingService::LoadCustomData(const std::string &path) {
    std::map<std::string, std::string> blocks;
    CCustomDataDict dict;
    if (!dict.Load(path.c_str())) return blocks;
    dict.ForEach([&](const std::u16string &key, const CCustomData &block) {
        blocks[plat::Utf16ToUtf8(key)] = std::string(block.bytes.begin(), block.bytes.end());
    });
    return blocks;
}

std::string UpdateEditingService::LoadPrivateFormData() {
    if (!document_ || !editor_) return {};
    CAddDataStore store(document_, editor_.get(), writer_.get());
    std::unique_ptr<CachedBlockStream> stream = store.OpenRead();
    std::string data;
    if (!stream) return data;
    char buffer[4096];
    for (int n; data.size() < kMaxPrivateData && (n = stream->readBlock(buffer, int(sizeof buffer))) > 0;)
        data.append(buffer, size_t(n));
    return data;
}

int UpdateEditingService::SavePrivateFormData(const std::string &data) {
    if (!document_ || !editor_ || data.size() > kMaxPrivateData) return 0;
    CAddDataStore store(document_, editor_.get(), writer_.get());
    std::unique_ptr<CEncoder> chain = store.BeginWrite();
    if (!chain) return 0;
    chain->Put(reinterpret_cast<const uint8_t *>(data.data()), int(data.size()));
    return store.FinishWrite(std::move(chain));
}

void UpdateEditingService::Detach() {
    outline_.reset();
    if (editor_) editor_->DetachWriter();
    editor_.reset();
    if (writer_) {
        // The book keeps its document; the writer leaves its table.
        writer_->DetachDocument();
        writer_.reset();
    }
    document_ = nullptr;
}

std::unique_ptr<DocumentEditingService> MakeUpdateEditingService(CPDFBook &) {
    return std::make_unique<UpdateEditingService>();
}

UpdateEditingService *UpdateEditingOf(CPDFBook &book) {
    return dynamic_cast<UpdateEditingService *>(book.m_editing.get());
}

}  // namespace tavro

int tavro::UpdateEditingService::SaveUpdate(const std::string &path) {
    return document_ && editor_ ? editor_->Save(path.c_str(), true) : 0;
}

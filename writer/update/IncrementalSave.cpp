// The save of an attached editor: one incremental update with its record,
// placed behind the document's first base-length bytes in its own file or
// in a copy.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/PDFDate.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/ReplacedFile.h"
#include "writer/XBuffer.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"
#include "writer/update/UpdateRecord.h"

namespace {

constexpr int kCopyBlock = 40960;
constexpr int kUpdateStreamMiB = 1;

// Copies up to limit bytes (negative: all) of source to file; false when
// a write failed or the source ended first.
bool CopyStream(Stream *source, FILE *file, int64_t limit) {
    std::vector<char> block(kCopyBlock);
    source->rewind();
    int64_t left = limit;
    bool ok = true;
    while (limit < 0 || left > 0) {
        const int want = limit < 0 || left > kCopyBlock ? kCopyBlock : int(left);
        const int n = source->readBlock(block.data(), want);
        if (n <= 0) {
            ok = limit < 0;
            break;
        }
        if (fwrite(block.data(), 1, size_t(n), file) != size_t(n)) {
            SetLastSystemErrorCode(errno);
            ok = false;
            break;
        }
        left -= n;
    }
    source->close();
    return ok;
}

}  // namespace

XPDObj *CDocUpdateEditor::SetPieceInfoRecord(const char *appName, std::unique_ptr<XPDObj> owned) {
    XPDObj *object = owned.get();
    if (!updateRecordSwitch || !usableDocument() || !object) return nullptr;
    XPDObj *piece = GetPieceInfoDict(0, appName);
    if (!piece || !piece->value.isDict()) return nullptr;
    tavro::ScopedValue previous;
    piece->value.dictGetRaw("Private", &previous);
    if (previous->isRef()) {
        // The newest record replaces the older one under the same number;
        // the chain runs through the offsets in the records.
        object->srcNum = previous->getRefNum();
        object->srcGen = previous->getRefGen();
        object->document = document;
        object->state = xpdChanged;
        writer->AddObject(std::move(owned));
        object->MarkChanged();
        xref()->dropCachedObject(previous->getRef());
    } else {
        writer->AddObject(std::move(owned));
    }
    PDFValue ref;
    piece->value.getDict()->set("Private", *ref.initXPDObj(object));
    const tavro::DynStringPtr date(CurrentPDFDateString());
    PDFValue dateValue;
    piece->value.getDict()->set("LastModified", *dateValue.initString(DynString::copy(date.get())));
    SetInfoEntry("ModDate", date.get());
    return object;
}

int CDocUpdateEditor::Save(const char *path, bool recordFlag) {
    if (!usableDocument() || writer->getBaseLength() >= kNoBaseFile) return 0;
    if (IsSameDocumentFile(path)) path = nullptr;
    if (!path && !document->getFileName()) return 0;
    // Edits besides this editor's own record: with none, nothing is
    // written (no record, no dates), and the own file keeps bytes and time.
    const int pending = writer->CountChangedObjects() - (updateRecord ? updateRecord->objectsAdded : 0);
    std::unique_ptr<CachedBlockStream> update(NewTempStream(PDFValue(), kUpdateStreamMiB));
    if (pending <= 0) {
        if (!path) return 1;
        return PlaceUpdate(path, update.get());
    }
    const bool writeRecord = updateRecordSwitch && recordFlag;
    if (updateRecordSwitch) {
        const tavro::DynStringPtr date(CurrentPDFDateString());
        if (writeRecord) {
            if (!updateRecord) {
                const int before = writer->CountChangedObjects();
                auto record = std::make_unique<XPDObjPrivateUpdateInfo>(writer);
                XPDObjPrivateUpdateInfo *made = record.get();
                if (SetPieceInfoRecord(kUpdateRecordApp, std::move(record))) {
                    updateRecord = made;
                    made->objectsAdded = writer->CountChangedObjects() - before;
                }
            }
            if (updateRecord) updateRecord->SetDate(date.get());
            if (XPDObj *app = GetPieceInfoDict(0, kUpdateRecordApp); app && app->value.isDict()) {
                PDFValue dateValue;
                app->value.getDict()->set("LastModified", *dateValue.initString(DynString::copy(date.get())));
            }
        }
        SetInfoEntry("ModDate", date.get());
    }
    writer->SetOutput(NewStreamOutputBuffer(update.get()));
    const int result = writer->Write();
    // A save past the largest offset the program reads is refused, as too
    // large, rather than made into a file it cannot open.
    const bool tooLarge = update->getLength() + writer->getBaseLength() >= tavro::kMaxFileOffset;
    writer->SetOutput(nullptr);
    if (tooLarge) {
        SetLastSystemErrorCode(EFBIG);
        errno = EFBIG;
    }
    if (result != xwOk || update->getErrorCode() != 0 || tooLarge) return 0;
    if (writeRecord && updateRecord) updateRecord->Patch(writer, update.get());
    return PlaceUpdate(path, update.get());
}

int CDocUpdateEditor::PlaceUpdate(const char *path, CachedBlockStream *update) {
    const int64_t base = writer->getBaseLength();
    if (path) {
        tavro::ReplacedFile out;
        FILE *file = out.Open(path);
        if (!file) return 0;
        // The file's bytes from its very start, also where the PDF data
        // begins later in the file.
        PDFValue noDict;
        std::unique_ptr<Stream> source(document->getBaseStream()->makeSubStream(0, false, 0, *noDict.initNull()));
        if (!CopyStream(source.get(), file, base) || !CopyStream(update, file, -1)) return 0;
        return out.Commit() ? 1 : 0;
    }
    // The own file must still be the one this editor opened or last saved:
    // another program may have appended to it or replaced it since.
    struct stat st;
    if (!haveIdentity || !StatDocumentFile(&st) || st.st_dev != fileDevice || st.st_ino != fileInode ||
        st.st_size != fileSize) {
        EmitEngineError(errIO, -1, "The file was changed by another program since it was opened");
        return 0;
    }
    if (document->writeToBaseStream(base, update) != 0) return 0;
    RememberFileIdentity();
    return 1;
}

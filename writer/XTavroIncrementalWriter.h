#pragma once
// The writer attached to an opened document: it holds only the objects that
// edits touched and saves them as an incremental update after the file's
// existing bytes, with a cross-reference section of those objects and a
// trailer with /Prev.
#include <sys/types.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/Stream.h"
#include "writer/XTavroWriter.h"

namespace tavro {
// A row of an update's cross-reference section.
struct UpdateRow {
    int32_t num;
    bool inUse;
    int64_t field2;  // offset, or the next free number
    int32_t gen;
};
}  // namespace tavro

class XTavroIncrementalWriter : public XTavroWriter {
public:
    // baseLength: the length of the file the update goes after; 0 copies
    // the source first; INT32_MAX when the document cannot tell it.
    // The base length of a writer whose document's stream cannot tell its
    // length: no file the program reads is as long, and offsets added to
    // it still fit.
    static constexpr int64_t kNoBaseFile = tavro::kMaxFileOffset;

    explicit XTavroIncrementalWriter(int64_t baseLengthA) : baseLength(baseLengthA) {}

    int Write() override;
    int AttachDocument(EngineDocument *doc) override;
    int CollectObjects() override;
    int WriteObjects(int64_t *xrefStart) override;
    int WriteXRefTable() override;
    int WriteTrailer(int64_t xrefStart) override;
    int DeleteObjectByNumber(int32_t num, int32_t gen) override;
    int RedirectObject(int32_t num, int32_t gen, int32_t targetNum, int32_t targetGen) override;
    virtual int CopyBaseFile();

    // Objects changed or created, and new trailer objects; 0: nothing to save.
    int CountChangedObjects() const;
    // Appends the update to a copy of the document's bytes next to path and
    // renames the copy into place. Saving into the document's own file
    // first checks that the file is still the one opened, with the length
    // it had (another program may have written to it): 1 when it is not.
    int SaveToFile(const char *path);

    int64_t getBaseLength() const { return baseLength; }
    // The highest object number in use in the source.
    int32_t getHighestBase() const { return highestBase; }

private:
    // A deleted writer object for a source object the writer does not hold
    // yet (its entry marked deleted), or null.
    XPDObj *deletedSourceObject(int32_t num, int32_t gen);
    bool sourceIsXRefStream() const;
    // What output positions add up to in the update's offsets.
    int64_t offsetBase() const override;
    // True when the file's sections could not be read (the table was
    // rebuilt): the update then lists every object and has no /Prev.
    bool standaloneSection() const;
    std::vector<tavro::UpdateRow> sectionRows(int32_t *firstFree) const;
    // The same rows in the form both kinds of section are written from.
    std::vector<XRefRow> sectionXRefRows(int32_t *firstFree) const;
    // The /Prev of the update, 0 for none.
    int64_t previousSection() const;
    void MarkReferencedObjects(const PDFValue &root);
    // Selected objects in output-number order, deleted ones included.
    std::vector<XPDObj *> selectedObjects() const;
    // Deleted source objects written as null in place (see the .cpp).
    void findNulledObjects();
    bool nulledInPlace(const XPDObj *o) const;
    int32_t nulledGeneration(const XPDObj *o) const;  // -1 when not nulled

    // 64-bit: an update of a file over 2 GiB counts its offsets in full.
    int64_t baseLength;
    int32_t highestBase = 0;
    std::unordered_set<const XPDObj *> nulledObjects;
    // The opened file: identity and length at attach.
    bool haveIdentity = false;
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    off_t fileSize = 0;
};

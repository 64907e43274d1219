#pragma once
// The private record of an incremental update: an array of eight numbers
// and a date under the catalog's PieceInfo, stating the file before the
// update (previous cross-reference offset, previous Size, base length),
// after it (update length, new cross-reference offset, new Size), the
// offset of the previous update's record and the place in the chain. The
// numbers are written as ten digits each, so they can be patched in place
// once the update has been written.
#include <cstdint>
#include <string>

#include "writer/XPDObj.h"

class CachedBlockStream;
class XTavroIncrementalWriter;

class XPDObjPrivateUpdateInfo : public XPDObj {
public:
    // Items of the record array.
    static constexpr int kNumberCount = 8;
    static constexpr int kItemCount = 9;
    // The short form that older records have.
    static constexpr int kShortItemCount = 6;

    // Fills in the "before" numbers and the link to the previous record.
    explicit XPDObjPrivateUpdateInfo(XTavroIncrementalWriter *writer);
    ~XPDObjPrivateUpdateInfo() override = default;

    void Write(XBuffer *buffer) override;
    // A copy of date, or the current time when null.
    void SetDate(const DynString *date);
    // Fills in the "after" numbers and rewrites the eight numbers in the
    // written update.
    void Patch(XTavroIncrementalWriter *writer, CachedBlockStream *update);

    int32_t objectsAdded = 0;
    int64_t numberPosition = 0;
    // Offsets and lengths are 64-bit; each is written in ten digits.
    int64_t prevXRefOffset = 0;
    int32_t prevSize = 0;
    int64_t baseLength = 0;
    int64_t updateLength = 0;
    int64_t newXRefOffset = 0;
    int32_t newSize = 0;
    int64_t prevRecordOffset = 0;
    int32_t sequence = 1;
    std::string date;

private:
    // The eight numbers as written.
    std::string FormatNumbers() const;
};

// The file offset of the previous update's record object, 0 when none.
int64_t FindPreviousUpdateRecord(XTavroIncrementalWriter *writer);
// The sequence of the record at offset when it describes the newest update
// of the file (nothing appended since, the trailer agreeing), else 0.
// prev and size: the trailer's Prev and Size, 0 when absent.
int32_t ReadUpdateRecord(int64_t offset, XTavroIncrementalWriter *writer, int64_t length, int64_t lastXRef,
                         int64_t prev, int64_t size);

#include "writer/update/UpdateRecord.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/CachedBlockStream.h"
#include "core/DynStringPtr.h"
#include "core/PDFDate.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/XBuffer.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::ScopedValue;

namespace {

// Bytes of a string item that hold a number (big-endian).
constexpr int kBinaryItemBytes = 8;

std::string Now() { return tavro::DynStringPtr(CurrentPDFDateString())->toStdString(); }

int64_t TrailerInt(XRefTable *x, const char *key) {
    ScopedValue v;
    if (x->getTrailerDict()->isDict()) x->getTrailerDict()->dictGetResolved(key, &v);
    int64_t n = 0;
    return tavro::FileOffsetOf(v.get(), &n) ? n : 0;
}

// The most a number of the record holds in its ten digits.
constexpr int64_t kMaxRecordNumber = 9999999999;

long long RecordNumber(int64_t v) { return std::clamp<int64_t>(v, 0, kMaxRecordNumber); }

// One item of a stored record: an integer, the last integer of a pair, or
// eight bytes read big-endian (their low 32 bits).
int64_t ItemValue(const PDFValue &v) {
    int64_t n = 0;
    if (tavro::FileOffsetOf(v, &n)) return n;
    if (v.isInt()) return v.getInt();
    if (v.isArray() && v.arrayGetLength() == 2) {
        int32_t value = 0;
        for (int i = 0; i < 2; ++i) {
            const PDFValue &e = v.getArray()->at(i);
            if (e.isInt()) value = e.getInt();
        }
        return value;
    }
    if (v.isString() && v.getString()->getLength() == kBinaryItemBytes) {
        uint32_t value = 0;
        const auto *bytes = reinterpret_cast<const uint8_t *>(v.getString()->getCString());
        for (int i = 0; i < kBinaryItemBytes; ++i) value = value << 8 | bytes[i];
        return int32_t(value);
    }
    return 0;
}

bool IsRecordLength(int n) {
    return n == XPDObjPrivateUpdateInfo::kShortItemCount || n >= XPDObjPrivateUpdateInfo::kItemCount;
}

}  // namespace

XPDObjPrivateUpdateInfo::XPDObjPrivateUpdateInfo(XTavroIncrementalWriter *writer) {
    state = xpdNew;
    XRefTable *x = writer->getDocument()->getXRef();
    const int64_t previous = FindPreviousUpdateRecord(writer);
    if (previous > 0) {
        const int32_t n = ReadUpdateRecord(previous, writer, writer->getBaseLength(), x->getLastSectionOffset(),
                                           TrailerInt(x, "Prev"), TrailerInt(x, "Size"));
        if (n > 0) {
            prevRecordOffset = previous;
            sequence = n == INT32_MAX ? n : n + 1;
        }
    }
    prevXRefOffset = x->getLastSectionOffset();
    const int32_t size = int32_t(std::min<int64_t>(TrailerInt(x, "Size"), INT32_MAX));
    prevSize = size ? size : writer->getHighestBase();
    baseLength = writer->getBaseLength();
    date = Now();
}

std::string XPDObjPrivateUpdateInfo::FormatNumbers() const {
    char text[kNumberCount * 11 + 1];
    snprintf(text, sizeof text, "%010lld %010d %010lld %010lld %010lld %010d %010lld %010d ",
             RecordNumber(prevXRefOffset), prevSize, RecordNumber(baseLength), RecordNumber(updateLength),
             RecordNumber(newXRefOffset), newSize, RecordNumber(prevRecordOffset), sequence);
    return text;
}

void XPDObjPrivateUpdateInfo::Write(XBuffer *buffer) {
    buffer->Printf("%d %d obj\n", outNum, outGen);
    buffer->PutString("[");
    numberPosition = buffer->getLength();
    buffer->PutString(FormatNumbers().c_str());
    PDFValue d;
    d.initString(DynString::fromBytes(date.data(), int(date.size())));
    WriteString(buffer, d);
    d.clear();
    buffer->PutString("]\nendobj\n");
}

void XPDObjPrivateUpdateInfo::SetDate(const DynString *d) { date = d ? d->toStdString() : Now(); }

void XPDObjPrivateUpdateInfo::Patch(XTavroIncrementalWriter *writer, CachedBlockStream *update) {
    updateLength = update->getLength();
    newXRefOffset = writer->getXRefOffset();
    newSize = writer->getHighest() + 1;
    const std::string numbers = FormatNumbers();
    // Every number keeps its ten digits, so the bytes around stay put.
    update->writeAt(numbers.data(), int(numbers.size()), numberPosition);
}

int64_t FindPreviousUpdateRecord(XTavroIncrementalWriter *writer) {
    EngineDocument *doc = writer->getDocument();
    XRefTable *x = doc ? doc->getXRef() : nullptr;
    if (!x) return 0;
    ScopedValue catalog, pieceRaw, piece, app, privateRaw, record;
    x->fetch(x->getRootNum(), x->getRootGen(), &catalog);
    if (!catalog->isDict()) return 0;
    catalog->dictGetRaw("PieceInfo", &pieceRaw);
    if (!pieceRaw->isRef()) return 0;  // a direct PieceInfo never chains
    pieceRaw->resolve(x, &piece);
    if (!piece->isDict()) return 0;
    piece->dictGetResolved(CDocUpdateEditor::kUpdateRecordApp, &app);
    if (!app->isDict()) return 0;
    app->dictGetRaw("Private", &privateRaw);
    if (!privateRaw->isRef()) return 0;
    privateRaw->resolve(x, &record);
    if (!record->isArray() || !IsRecordLength(record->arrayGetLength())) return 0;
    const XRefEntry *e = x->getEntry(privateRaw->getRefNum());
    if (!e || e->type != xrefUncompressed) return 0;
    return e->offset;
}

int32_t ReadUpdateRecord(int64_t offset, XTavroIncrementalWriter *writer, int64_t length, int64_t lastXRef,
                         int64_t prev, int64_t size) {
    XRefTable *x = writer->getDocument()->getXRef();
    ScopedValue record;
    x->fetchAtOffset(offset, &record);
    if (!record->isArray()) return 0;
    const int count = record->arrayGetLength();
    if (!IsRecordLength(count)) return 0;
    int64_t items[XPDObjPrivateUpdateInfo::kItemCount + 1] = {};
    for (int i = 0; i < std::min(count, int(XPDObjPrivateUpdateInfo::kItemCount)); ++i)
        items[i + 1] = ItemValue(record->getArray()->at(i));
    // The record must describe the newest update of the file, with nothing
    // appended since and the trailer agreeing.
    const bool passes = items[5] == lastXRef && items[3] + items[4] == length && items[3] < offset &&
                        (count < XPDObjPrivateUpdateInfo::kItemCount || items[7] < items[3]) &&
                        (prev == 0 || prev == items[1]) && (size == 0 || size == items[6]);
    if (!passes) return 0;
    if (count == XPDObjPrivateUpdateInfo::kShortItemCount) return 1;
    ScopedValue seq;
    record->arrayGetResolved(XPDObjPrivateUpdateInfo::kItemCount - 2, &seq);
    return seq->isInt() && seq->getInt() > 1 ? seq->getInt() : 1;
}

// Saves of an attached editor: in place and into copies, refused when the
// file changed underneath, and the chained update record.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/writer/EditSession.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/UpdateRecord.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

std::string Bytes(const std::string &path) {
    std::string s;
    ReadFileBytes(path, &s);
    return s;
}

bool SetTitle(EditSession &s, const char *title) {
    return s.editor->SetInfoEntry("Title", tavro::MakeDynString(title).get()) == 1;
}

std::string Title(const std::string &path) {
    auto s = OpenForEdit(path);
    if (!s) return "(does not open)";
    ScopedValue info, title;
    s->xref()->getTrailerDict()->dictGetResolved("Info", &info);
    if (info->isDict()) info->dictGetResolved("Title", &title);
    return title->isString() ? title->getString()->toStdString() : "(none)";
}

int Count(const std::string &haystack, const std::string &needle) {
    int n = 0;
    for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
    return n;
}

std::string QpdfProblems(const std::string &path) {
    std::string out;
    const int status = RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out);
    return status == 0 && out.find("WARNING") == std::string::npos ? "" : out;
}

// The stored record of a file: its items and the offset of its object.
struct StoredRecord {
    std::vector<int32_t> numbers;
    int32_t offset = 0;
};

StoredRecord ReadRecord(const std::string &path) {
    StoredRecord r;
    auto s = OpenForEdit(path);
    if (!s) return r;
    ScopedValue catalog, piece, app, raw, record;
    s->xref()->fetch(s->xref()->getRootNum(), s->xref()->getRootGen(), &catalog);
    catalog->dictGetResolved("PieceInfo", &piece);
    if (!piece->isDict()) return r;
    piece->dictGetResolved(CDocUpdateEditor::kUpdateRecordApp, &app);
    if (!app->isDict()) return r;
    app->dictGetRaw("Private", &raw);
    raw->resolve(s->xref(), &record);
    for (int i = 0; record->isArray() && i < record->arrayGetLength(); ++i) {
        const PDFValue &v = record->getArray()->at(i);
        if (v.isInt()) r.numbers.push_back(v.getInt());
    }
    if (raw->isRef()) r.offset = s->xref()->getEntry(raw->getRefNum())->offset;
    return r;
}

int32_t LastStartXRef(const std::string &bytes) {
    const size_t p = bytes.rfind("startxref");
    return p == std::string::npos ? -1 : std::atoi(bytes.c_str() + p + 10);
}

// Another program's update: one new object, a section for it and a
// trailer chained to the file's last one.
void AppendForeignUpdate(const std::string &path) {
    std::string bytes = Bytes(path);
    const int32_t prev = LastStartXRef(bytes);
    const int num = 900;
    const size_t objAt = bytes.size() + 1;
    bytes += "\n" + std::to_string(num) + " 0 obj\n(foreign)\nendobj\n";
    const size_t xrefAt = bytes.size();
    char entry[32];
    snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", objAt);
    bytes += "xref\n0 1\n0000000000 65535 f\r\n" + std::to_string(num) + " 1\n" + entry;
    bytes += "trailer\n<< /Size " + std::to_string(num + 1) + " /Prev " + std::to_string(prev) +
             " /Root 1 0 R >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    WriteFileBytes(path, bytes);
}

TEST(IncrementalSaveReference, InPlaceAndIntoCopies) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string path = dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(2, "BT ET"));
    const std::string original = Bytes(path);
    {
        auto s = OpenForEdit(path);
        ASSERT_TRUE(s);
        ASSERT_TRUE(SetTitle(*s, "First"));
        ASSERT_EQ(s->editor->Save(path.c_str(), true), 1);
        // The same attachment saves its edits again as one update, over the
        // first, from the same base length; a copy takes the same bytes.
        ASSERT_TRUE(SetTitle(*s, "Second"));
        ASSERT_EQ(s->editor->Save(nullptr, true), 1);
        ASSERT_EQ(s->editor->Save(dir.file("copy.pdf").c_str(), true), 1);
    }
    const std::string saved = Bytes(path);
    EXPECT_EQ(saved.compare(0, original.size(), original), 0);
    EXPECT_EQ(Count(saved, "%%EOF"), Count(original, "%%EOF") + 1);
    EXPECT_EQ(Title(path), "Second");
    EXPECT_EQ(Title(dir.file("copy.pdf")), "Second");
    EXPECT_EQ(Bytes(dir.file("copy.pdf")).compare(0, original.size(), original), 0);
    EXPECT_EQ(QpdfProblems(path), "");
    EXPECT_EQ(QpdfProblems(dir.file("copy.pdf")), "");
}

TEST(IncrementalSave, RefusesAFileChangedSinceItWasOpened) {
    for (bool replace : {false, true}) {
        TempDir dir;
        const std::string path = dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(1, ""));
        auto s = OpenForEdit(path);
        ASSERT_TRUE(s);
        ASSERT_TRUE(SetTitle(*s, "Mine"));
        if (replace) {
            // Another program wrote a new file under the name.
            const std::string other = dir.writeFile("other.pdf", PdfBuilder::minimalDocument(3, ""));
            ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
        } else {
            AppendForeignUpdate(path);
        }
        const std::string before = Bytes(path);
        EngineMessages messages;
        EXPECT_EQ(s->editor->Save(nullptr, true), 0) << replace;
        EXPECT_EQ(Bytes(path), before) << replace;
        EXPECT_NE(messages.joined().find("changed by another program"), std::string::npos) << messages.joined();
        // A copy still takes the edits.
        EXPECT_EQ(s->editor->Save(dir.file("copy.pdf").c_str(), true), 1);
        EXPECT_EQ(Title(dir.file("copy.pdf")), "Mine");
    }
}

TEST(IncrementalSave, FailedWriteKeepsTargetAndDocument) {
    TempDir dir;
    const std::string path = dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(1, ""));
    const std::string original = Bytes(path);
    auto s = OpenForEdit(path);
    ASSERT_TRUE(s);
    ASSERT_TRUE(SetTitle(*s, "Kept"));
    EXPECT_EQ(s->editor->Save(dir.file("missing/copy.pdf").c_str(), true), 0);
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(s->editor->Save(nullptr, true), 1);
    EXPECT_EQ(Title(path), "Kept");
}

TEST(IncrementalSave, NothingPendingKeepsBytesAndTime) {
    TempDir dir;
    const std::string path = dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(1, ""));
    const std::string original = Bytes(path);
    struct utimbuf old = {1000000000, 1000000000};
    ASSERT_EQ(utime(path.c_str(), &old), 0);
    auto s = OpenForEdit(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->editor->Save(nullptr, true), 1);
    EXPECT_EQ(s->editor->Save(dir.file("copy.pdf").c_str(), true), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, old.modtime);
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(Bytes(dir.file("copy.pdf")), original);
}

TEST(IncrementalSaveReference, RecordIsPatchedAndChained) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string path = dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(1, ""));
    const int32_t firstLength = int32_t(Bytes(path).size());
    auto saveEdit = [&](const char *title, bool record) {
        auto s = OpenForEdit(path);
        ASSERT_TRUE(s);
        ASSERT_TRUE(SetTitle(*s, title));
        ASSERT_EQ(s->editor->Save(nullptr, record), 1);
    };
    saveEdit("one", true);
    std::string bytes = Bytes(path);
    StoredRecord first = ReadRecord(path);
    ASSERT_EQ(first.numbers.size(), 8u);
    // Ten digits each, also once patched.
    EXPECT_TRUE(std::regex_search(bytes, std::regex("\\[(\\d{10} ){8}\\(D:")));
    EXPECT_EQ(first.numbers[2], firstLength);
    EXPECT_EQ(first.numbers[3], int32_t(bytes.size()) - firstLength);
    EXPECT_EQ(first.numbers[4], LastStartXRef(bytes));
    EXPECT_EQ(first.numbers[6], 0);
    EXPECT_EQ(first.numbers[7], 1);

    saveEdit("two", true);
    StoredRecord second = ReadRecord(path);
    ASSERT_EQ(second.numbers.size(), 8u);
    EXPECT_EQ(second.numbers[6], first.offset);
    EXPECT_EQ(second.numbers[7], 2);
    EXPECT_EQ(second.numbers[0], first.numbers[4]);

    // A save without the record leaves it as it was; the next one then
    // no longer describes the newest update and starts a new chain, as
    // after another program's update.
    saveEdit("three", false);
    EXPECT_EQ(ReadRecord(path).numbers, second.numbers);
    saveEdit("four", true);
    EXPECT_EQ(ReadRecord(path).numbers[7], 1);
    AppendForeignUpdate(path);
    saveEdit("five", true);
    StoredRecord afterForeign = ReadRecord(path);
    EXPECT_EQ(afterForeign.numbers[6], 0);
    EXPECT_EQ(afterForeign.numbers[7], 1);
    EXPECT_EQ(Title(path), "five");
    EXPECT_EQ(QpdfProblems(path), "");
}

// A file whose newest update carries a record of `items` numbers (the
// eighth, when present, is sequence); pieceInfoDirect puts PieceInfo into
// the catalog itself.
std::string FileWithStoredRecord(int items, int sequence, bool pieceInfoDirect) {
    const std::string placeholder = "0000000000";
    auto build = [&](const std::vector<int64_t> &numbers) {
        PdfBuilder b;
        b.addPageTree(1, "");
        b.beginUpdate();
        const std::string app = "<< /Private 12 0 R >>";
        b.addObjectAt(1, 0,
                      "<< /Type /Catalog /Pages 2 0 R /PieceInfo " +
                          (pieceInfoDirect ? "<< /TavroReader_Update " + app + " >>" : std::string("10 0 R")) + " >>");
        b.addObjectAt(10, 0, "<< /TavroReader_Update 11 0 R >>");
        b.addObjectAt(11, 0, app);
        std::string array = "[";
        for (int i = 0; i < items; ++i) {
            char n[16];
            snprintf(n, sizeof n, "%010lld", static_cast<long long>(i < int(numbers.size()) ? numbers[size_t(i)] : 0));
            array += (i ? " " : "") + std::string(i == 8 ? "(D:20240101000000Z)" : n);
        }
        b.addObjectAt(12, 0, array + "]");
        return b.build();
    };
    const std::string draft = build({});
    // The base: the first section up to its end of file; the rest is the
    // update the record describes. Same-width numbers keep every offset.
    const size_t baseEnd = draft.find("%%EOF") + 6;
    const int32_t firstStart = std::atoi(draft.c_str() + draft.find("startxref") + 10);
    std::vector<int64_t> numbers = {
        firstStart, 13, int64_t(baseEnd), int64_t(draft.size() - baseEnd), LastStartXRef(draft), 13, 0, sequence};
    return build(numbers);
}

TEST(IncrementalSave, StoredRecordsChainByTheirItemCount) {
    struct Case {
        int items;
        int storedSequence;
        bool direct;
        int expected;
    };
    const Case cases[] = {
        {6, 0, false, 2}, {7, 4, false, 1}, {8, 4, false, 1}, {9, 5, false, 6}, {9, 0, false, 2}, {9, 5, true, 1},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::string path = dir.writeFile("doc.pdf", FileWithStoredRecord(c.items, c.storedSequence, c.direct));
        auto s = OpenForEdit(path);
        ASSERT_TRUE(s) << c.items;
        ASSERT_TRUE(SetTitle(*s, "edited"));
        ASSERT_EQ(s->editor->Save(nullptr, true), 1);
        s.reset();
        const StoredRecord r = ReadRecord(path);
        ASSERT_EQ(r.numbers.size(), 8u) << c.items;
        EXPECT_EQ(r.numbers[7], c.expected) << c.items << " items, sequence " << c.storedSequence;
        EXPECT_EQ(r.numbers[6] != 0, c.expected > 1) << c.items;
    }
}

}  // namespace

// Files past 2 GiB: offsets are 64-bit from the file stream through the
// cross-reference data and the parser. The files are sparse: a hole of
// several GiB before the objects costs no disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/FileStream.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "support/TempDir.h"

namespace {

using tavro::ScopedValue;

constexpr int64_t kHole = int64_t(5) << 30;  // the objects start past 5 GiB

// Writes bytes at an offset of a file, growing it (the gap stays a hole).
bool WriteAt(int fd, int64_t at, const std::string &bytes) {
    return pwrite(fd, bytes.data(), bytes.size(), off_t(at)) == ssize_t(bytes.size());
}

std::string Padded(int64_t v, int width) {
    std::string s = std::to_string(v);
    return std::string(size_t(width) - s.size(), '0') + s;
}

// A document whose objects 1 to 3 (3 a stream) lie past the hole, in two
// sections: the first a classic table or a cross-reference stream, the
// second a classic update whose Prev names the first.
std::string SparseDocument(const std::string &path, bool xrefStream) {
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0) return "cannot create";
    bool ok = WriteAt(fd, 0, "%PDF-1.7\n");
    int64_t at = kHole;
    std::vector<int64_t> offsets(5, 0);
    auto object = [&](int num, const std::string &body) {
        offsets[size_t(num)] = at;
        const std::string text = std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
        ok = ok && WriteAt(fd, at, text);
        at += int64_t(text.size());
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    object(3, "<< /Length 5 >>\nstream\nhello\nendstream");
    const int64_t first = at;
    if (xrefStream) {
        // Rows of widths 1, 5 and 1 for objects 0 to 4 (4 is this stream).
        offsets[4] = at;
        std::string rows;
        for (int n = 0; n <= 4; ++n) {
            rows.push_back(char(n == 0 ? 0 : 1));
            for (int b = 4; b >= 0; --b) rows.push_back(char((offsets[size_t(n)] >> (8 * b)) & 0xFF));
            rows.push_back(char(n == 0 ? 0xFF : 0));
        }
        object(4, "<< /Type /XRef /Size 5 /W [1 5 1] /Root 1 0 R /Length " + std::to_string(rows.size()) +
                      " >>\nstream\n" + rows + "\nendstream");
    } else {
        std::string table = "xref\n0 4\n0000000000 65535 f\r\n";
        for (int n = 1; n <= 3; ++n) table += Padded(offsets[size_t(n)], 10) + " 00000 n\r\n";
        table += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(first) + "\n%%EOF\n";
        ok = ok && WriteAt(fd, at, table);
        at += int64_t(table.size());
    }
    // The update replaces object 2.
    const int64_t two = at + 1;
    const std::string update = "\n2 0 obj\n<< /Type /Pages /Kids [] /Count 0 /Updated true >>\nendobj\n";
    ok = ok && WriteAt(fd, at, update);
    at += int64_t(update.size());
    const std::string table = "xref\n0 1\n0000000000 65535 f\r\n2 1\n" + Padded(two, 10) +
                              " 00000 n\r\ntrailer\n<< /Size 5 /Root 1 0 R /Prev " + std::to_string(first) +
                              " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    ok = ok && WriteAt(fd, at, table);
    close(fd);
    return ok ? "" : "cannot write";
}

TEST(FileOffsets, SectionsObjectsAndStreamsPastFourGibibytesRead) {
    for (bool xrefStream : {false, true}) {
        SCOPED_TRACE(xrefStream ? "cross-reference stream" : "classic table");
        tavro::test::TempDir dir;
        const std::string path = dir.file("sparse.pdf");
        ASSERT_EQ(SparseDocument(path, xrefStream), "");
        FILE *file = fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        PDFValue none;
        std::unique_ptr<FileStream> stream = FileStream::fromNamedFile(file, DynString::fromCStr(path.c_str()), none);
        auto xref = std::make_unique<XRefTable>(stream.get(), false, dir.path().c_str());
        ASSERT_TRUE(xref->isOk());
        EXPECT_FALSE(xref->isRebuilt());
        EXPECT_GT(xref->getLastSectionOffset(), kHole);
        const XRefEntry *e = xref->getEntry(3);
        ASSERT_NE(e, nullptr);
        EXPECT_GT(e->offset, kHole);
        {
            ScopedValue pages, updated, data;
            xref->fetch(2, 0, &pages);
            ASSERT_TRUE(pages->isDict());
            pages->dictGetResolved("Updated", &updated);
            EXPECT_TRUE(updated->isBool());  // the newest section's copy
            xref->fetch(3, 0, &data);
            ASSERT_TRUE(data->isStream());
            Stream *s = data->getStream();
            s->rewind();
            std::string read;
            for (int c; (c = s->readByte()) >= 0;) read.push_back(char(c));
            EXPECT_EQ(read, "hello");
            EXPECT_GT(s->getBaseStream()->getStart(), kHole);
        }
        xref.reset();
    }
}

TEST(FileOffsets, OffsetsPastTheIntegerRangeComeAsWholeReals) {
    PDFValue v;
    int64_t out = -1;
    const struct {
        double real;
        bool ok;
        int64_t value;
    } reals[] = {{3221225472.0, true, 3221225472},
                 {0.0, true, 0},
                 {2.5, false, 0},
                 {-1.0, false, 0},
                 {1e300, false, 0},
                 {std::nan(""), false, 0},
                 {double(tavro::kMaxFileOffset), true, tavro::kMaxFileOffset}};
    for (const auto &c : reals) {
        v.initReal(c.real);
        out = -1;
        EXPECT_EQ(tavro::FileOffsetOf(v, &out), c.ok) << c.real;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.real;
        }
    }
    v.initInt(42);
    EXPECT_TRUE(tavro::FileOffsetOf(v, &out));
    EXPECT_EQ(out, 42);
    v.initInt(-42);
    EXPECT_FALSE(tavro::FileOffsetOf(v, &out));
    v.initName("Length");
    EXPECT_FALSE(tavro::FileOffsetOf(v, &out));
    v.clear();
}

}  // namespace

// One document shared by several threads, as the render threads share it:
// pages are looked up by number and by reference, and their contents read,
// at once. `make tsan` runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/StreamTestSupport.h"

using tavro::test::OpenPdfFile;
using tavro::test::PdfBuilder;
using tavro::test::ReadAll;
using tavro::test::TempDir;

namespace {

constexpr int kPages = 24;
constexpr int kThreads = 6;
constexpr int kRounds = 4;

std::string PageContent(int n) { return "0 0 m " + std::to_string(n) + " " + std::to_string(n) + " l S"; }

// Pages whose media box width and deflated contents say their number; the
// page objects sit in object streams, several to a stream.
std::string ManyPages() {
    PdfBuilder b;
    b.setObjectsPerStream(5);
    b.addObject("");  // 1: catalog
    b.addObject("");  // 2: pages
    std::string kids;
    for (int n = 1; n <= kPages; ++n) {
        const int content = b.addStream("", PageContent(n), true);
        const int page =
            b.addCompressedObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 + n) +
                                  " 50] /Contents " + std::to_string(content) + " 0 R >>");
        kids += std::to_string(page) + " 0 R ";
    }
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace

TEST(DocumentThreads, PagesAreLoadedAndReadFromSeveralThreadsAtOnce) {
    TempDir dir;
    auto doc = OpenPdfFile(dir, ManyPages());
    ASSERT_TRUE(doc->isOk());
    ASSERT_EQ(doc->getPageCount(), kPages);
    DocCatalog *catalog = doc->getCatalog();
    XRefTable *xref = doc->getXRef();

    // Each thread starts at another page, so reads of the same page overlap
    // across threads.
    std::atomic<int> faults{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                for (int k = 0; k < kPages; ++k) {
                    const int n = (k + t * 5) % kPages + 1;
                    const ObjRef ref = *catalog->getPageRef(n);
                    if (catalog->findPage(ref.num, ref.gen) != n) ++faults;
                    const DocPage *page = doc->getPage(n);
                    if (!page || page->getNumber() != n || !catalog->isPageLoaded(n)) {
                        ++faults;
                        continue;
                    }
                    // Fetching and decoding take no lock of the caller's.
                    tavro::ScopedValue dict, box, width;
                    xref->fetch(ref.num, ref.gen, &dict);
                    if (dict->isDict()) dict->dictGetResolved("MediaBox", &box);
                    if (box->isArray()) box->arrayGetResolved(2, &width);
                    if (!width->isInt() || width->getInt() != 100 + n) ++faults;
                    tavro::ScopedValue contents;
                    page->getContents()->resolve(xref, &contents);
                    if (!contents->isStream() || ReadAll(contents->getStream()) != PageContent(n)) ++faults;
                }
            }
        });
    }
    go = true;
    for (std::thread &th : threads) th.join();
    EXPECT_EQ(faults.load(), 0);
}

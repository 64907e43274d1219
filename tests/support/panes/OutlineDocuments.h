#pragma once
// Documents with outlines for the side panes' tests, and the book that
// opens them with the program's editing service (header only: its users
// link the book).
#include <memory>
#include <string>

#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"

namespace tavro::test {

// Six pages; the outline, three levels deep:
//   One (page 1, closed)  > One.A (2) > One.A.i (named "sec": 3)
//                         > One.B (no action)
//   Two (named "chap2" through a GoTo action: 5)
//   Three (6)
inline std::string ThreeLevelOutlineDocument() {
    PdfBuilder b;
    b.addObjectAt(30, 0, "<< /Type /Outlines /First 31 0 R /Last 33 0 R /Count 3 >>");
    b.addObjectAt(31, 0,
                  "<< /Title (One) /Parent 30 0 R /Next 32 0 R /First 34 0 R /Last 35 0 R /Count -2 "
                  "/Dest [3 0 R /Fit] >>");
    b.addObjectAt(32, 0, "<< /Title (Two) /Parent 30 0 R /Prev 31 0 R /Next 33 0 R /A << /S /GoTo /D (chap2) >> >>");
    b.addObjectAt(33, 0, "<< /Title (Three) /Parent 30 0 R /Prev 32 0 R /Dest [8 0 R /Fit] >>");
    b.addObjectAt(34, 0,
                  "<< /Title (One.A) /Parent 31 0 R /Next 35 0 R /First 36 0 R /Last 36 0 R /Count -1 "
                  "/Dest [4 0 R /Fit] >>");
    b.addObjectAt(35, 0, "<< /Title (One.B) /Parent 31 0 R /Prev 34 0 R >>");
    b.addObjectAt(36, 0, "<< /Title (One.A.i) /Parent 34 0 R /Dest (sec) >>");
    b.addObjectAt(40, 0, "<< /Names [(chap2) [7 0 R /Fit] (sec) [5 0 R /Fit]] >>");
    const std::string page = "/MediaBox [0 0 200 200]";
    return PagesDocument(b, {page, page, page, page, page, page}, "", "/Outlines 30 0 R /Names << /Dests 40 0 R >>");
}

// Two pages; count top-level siblings, each to page 1 or 2.
inline std::string ManySiblingsDocument(int count) {
    PdfBuilder b;
    const int first = 100;
    b.addObjectAt(30, 0,
                  "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " +
                      std::to_string(first + count - 1) + " 0 R /Count " + std::to_string(count) + " >>");
    for (int i = 0; i < count; ++i) {
        const int num = first + i;
        std::string body = "<< /Title (Item " + std::to_string(i + 1) + ") /Parent 30 0 R /Dest [" +
                           std::to_string(3 + i % 2) + " 0 R /Fit]";
        if (i > 0) body += " /Prev " + std::to_string(num - 1) + " 0 R";
        if (i + 1 < count) body += " /Next " + std::to_string(num + 1) + " 0 R";
        b.addObjectAt(num, 0, body + " >>");
    }
    const std::string page = "/MediaBox [0 0 200 200]";
    return PagesDocument(b, {page, page}, "", "/Outlines 30 0 R");
}

// An outline whose kids lead back to their parent, and whose top level
// loops onto itself.
inline std::string LoopingOutlineDocument() {
    PdfBuilder b;
    b.addObjectAt(30, 0, "<< /Type /Outlines /First 31 0 R /Last 32 0 R /Count 2 >>");
    b.addObjectAt(31, 0,
                  "<< /Title (Loop) /Parent 30 0 R /Next 32 0 R /First 31 0 R /Last 31 0 R /Count 1 "
                  "/Dest [3 0 R /Fit] >>");
    b.addObjectAt(32, 0, "<< /Title (Back) /Parent 30 0 R /Prev 31 0 R /Next 31 0 R /Dest [3 0 R /Fit] >>");
    return PagesDocument(b, {"/MediaBox [0 0 200 200]"}, "", "/Outlines 30 0 R");
}

// The factory that gives books the program's editing service, for a test's life.
class EditingServiceScope {
public:
    EditingServiceScope() : previous_(GetBookServiceFactory()) {
        BookServiceFactory f = previous_;
        f.editing = MakeUpdateEditingService;
        SetBookServiceFactory(f);
    }
    ~EditingServiceScope() { SetBookServiceFactory(previous_); }
    EditingServiceScope(const EditingServiceScope &) = delete;
    EditingServiceScope &operator=(const EditingServiceScope &) = delete;

private:
    BookServiceFactory previous_;
};

}  // namespace tavro::test

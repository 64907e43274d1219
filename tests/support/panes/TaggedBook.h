#pragma once
// A book with the program's editing and tag services, opened on a test
// window, for the tests of the bookmark tags and their pane: three pages,
// page 1 carrying a stored blue tag "one".
#include <memory>
#include <string>

#include "book/BookServices.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/book/BookOnWindow.h"
#include "view/tags/BookTagService.h"

namespace tavro::test {

inline std::string TaggedDocument() {
    PdfBuilder b;
    b.addObjectAt(20, 0, "[<< /Type /TAVROBookmark /P 3 0 R /T (one) /C [0 0 1] >>]");
    return PagesDocument(b, {"/MediaBox [0 0 200 200]", "/MediaBox [0 0 200 200]", "/MediaBox [0 0 200 200]"}, "",
                         "/TAVROBookmarks 20 0 R");
}

// The factory that gives books the editing and tag services, for a test's life.
class TagServicesScope {
public:
    TagServicesScope() : previous_(GetBookServiceFactory()) {
        BookServiceFactory f = previous_;
        f.editing = MakeUpdateEditingService;
        f.tags = MakeBookTagService;
        SetBookServiceFactory(f);
    }
    ~TagServicesScope() { SetBookServiceFactory(previous_); }
    TagServicesScope(const TagServicesScope &) = delete;
    TagServicesScope &operator=(const TagServicesScope &) = delete;

private:
    BookServiceFactory previous_;
};

// Opens the tagged document on a window; its tags are loaded as an open loads them.
inline bool OpenTaggedBook(BookOnWindow &on, TempDir &dir) {
    if (!on.Open(dir, TaggedDocument(), 0, 100, 800, 600, kEditorBookName, "tagged.pdf")) return false;
    on.book->m_currentPage = 1;
    return BookTagsOf(*on.book) != nullptr;
}

}  // namespace tavro::test

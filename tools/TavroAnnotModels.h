#pragma once
// tavro-annot's model options over a book: "--models FILE [-p N]" prints
// the models loaded from the pages as an "Annotations" document; "IN -o OUT
// --create-models FILE.xml" creates each element's model as an annotation
// on its page and writes an incremental update; "IN --draw PAGE -r DPI -o
// OUT.png" draws the page's models over white.
#include <memory>

#include "annotations/load/LoadingAnnotManager.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"

namespace tavro {

// A book whose annotations are models loaded through the editing service
// (with the book's talk service), as the program's editor book has them.
struct ModelBook {
    ModelBook();
    ~ModelBook();
    // Says why on standard error when it cannot.
    bool Open(const char *path);
    LoadingAnnotManager *Manager() const;

    BookServiceFactory previous;
    std::unique_ptr<CPDFBook> book;
};

// The tool's exit code, or -1 when the arguments are none of these.
int RunAnnotModelsTool(int argc, char **argv);

}  // namespace tavro

#pragma once
// The book as its search tool's workers see it: they post to the window and
// hand their hits to the book's selection list under its lock.
#include "text/TextFindTool.h"

class CPDFBook;

namespace tavro {

class BookTextFindHost : public TextFindHost {
public:
    explicit BookTextFindHost(CPDFBook &book) : m_book(book) {}
    int GetPageCount() override;
    int GetFirstShownPage() override;
    void ClearPageObjects() override;
    void InvalidateView() override;
    void PostDocEvent(int code, intptr_t argument) override;
    void AddTextSelection(std::unique_ptr<CTextSelection> selection) override;

private:
    CPDFBook &m_book;
};

}  // namespace tavro

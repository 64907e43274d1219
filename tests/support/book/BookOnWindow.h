#pragma once
// A book opened on a test window with pixels lent for painting, the window's
// document events recorded in order.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/BookPaint.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "support/TempDir.h"
#include "support/ui/TestWindow.h"

namespace tavro::test {

class BookOnWindow {
public:
    BookOnWindow() = default;
    // The book goes before the pixels it was lent and the window it posts to.
    ~BookOnWindow() { book.reset(); }
    BookOnWindow(const BookOnWindow &) = delete;
    BookOnWindow &operator=(const BookOnWindow &) = delete;

    // Opens the bytes (file name in dir) in a book named name, in the view
    // mode and zoom, on a window of the given size; false when it did not open.
    bool Open(TempDir &dir, const std::string &bytes, int mode, int zoom, int width = 1000, int height = 800,
              const char *name = kEditorBookName, const std::string &fileName = "doc.pdf") {
        return OpenPath(dir.writeFile(fileName, bytes), mode, zoom, width, height, name);
    }
    bool OpenPath(const std::string &path, int mode, int zoom, int width = 1000, int height = 800,
                  const char *name = kEditorBookName) {
        book.reset();
        window = std::make_unique<plat::test::TestWindow>(plat::ui::Rect{0, 0, width, height});
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            events.emplace_back(int(code), lParam);
            return answer(int(code), lParam);
        });
        book = std::make_unique<CPDFBook>(name);
        if (book->OpenFile(path) != 1) return false;
        book->m_bookView->Attach(window.get());
        book->m_viewMode = mode;
        book->InitPageRange(book->m_bookView.get(), 1);
        book->SetZoom(zoom);
        pixels.assign(size_t(width) * size_t(height), 0);
        buffer = {reinterpret_cast<uint8_t *>(pixels.data()), width, height, width * 4};
        book->m_bookView->LendPixels(buffer);
        book->LayoutPages(book->m_bookView.get());
        return true;
    }
    void Paint() { PaintBookWindow(*book, buffer); }
    // The events of a code, in order.
    std::vector<intptr_t> EventsOf(int code) const {
        std::vector<intptr_t> out;
        for (const auto &[c, l] : events)
            if (c == code) out.push_back(l);
        return out;
    }

    std::unique_ptr<plat::test::TestWindow> window;
    std::unique_ptr<CPDFBook> book;
    std::vector<std::pair<int, intptr_t>> events;
    // What sends answer (default 0).
    std::function<intptr_t(int, intptr_t)> answer = [](int, intptr_t) { return intptr_t(0); };
    std::vector<uint32_t> pixels;
    PixelBuffer buffer;
};

}  // namespace tavro::test

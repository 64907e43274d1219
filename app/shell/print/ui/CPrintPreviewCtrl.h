#pragma once
// The print dialog's preview: the printer's paper at scale with the part it
// cannot print on greyed, the page placed as printing will place it, the
// part cut off outlined, and the print scale the dialog reports. Page
// images come from the book and the last ten stay cached.
#include <QImage>
#include <QWidget>
#include <memory>

#include "book/CPageImageCache.h"
#include "print/PrintDialogModel.h"

class CPDFBook;

class CPrintPreviewCtrl : public QWidget {
public:
    static constexpr int kCacheEntries = 10;

    explicit CPrintPreviewCtrl(QWidget *parent = nullptr);
    ~CPrintPreviewCtrl() override;

    void SetBook(CPDFBook *book) { m_book = book; }
    void SetPage(int page) { m_page = page; }
    // Recomputes the layout and the page image, then repaints.
    void Render(const tavro::PreviewPaper &paper, bool autoFit, bool autoRotate, bool printMarkups);

    const tavro::PreviewLayout &layout() const { return m_layout; }
    double printScale() const { return m_layout.printScale; }
    bool rotated() const { return m_layout.rotated; }
    // Page images the book was asked for (cache misses).
    int renderCount() const { return m_renders; }
    // What the control shows.
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Paint();

    CPDFBook *m_book = nullptr;
    int m_page = 1;
    tavro::PreviewLayout m_layout;
    CPageImageCache m_imageCache;
    plat::Bitmap *m_pageImage = nullptr;  // owned by the cache, kept by the lease
    tavro::CachedImage m_lease;
    QImage m_picture;
    int m_renders = 0;
    bool m_painting = false;
    // The last arguments, to render again on a resize.
    tavro::PreviewPaper m_paper;
    bool m_fit = false, m_rotate = false, m_markups = false;
};

#pragma once
// One tick of a slide show, shared by the page view and the full-screen
// window.

class CPDFBook;

namespace tavro {

// The next page while one follows (in a page or column mode), else the
// first page when the show repeats. True while the show goes on.
bool SlideShowStep(CPDFBook &book);

}  // namespace tavro

#pragma once
// Page access of the editor's operations.
class DocPage;
class EngineDocument;

namespace tavro {
// Page n (1-based), loaded under the catalog's lock when the page table
// has not read it yet; null outside the document.
DocPage *LoadedPage(EngineDocument *doc, int n);
}  // namespace tavro

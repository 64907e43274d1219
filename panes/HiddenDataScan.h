#pragma once
// What the redaction options look for before a document is shared: the
// document's metadata, information, attachments and fields, and page by
// page its metadata (its own and its resources'), thumbnail, content
// outside the visible page or in hidden layers, images, and annotations by
// kind. Resources shared by many pages are walked once a scan.
#include <cstdint>
#include <unordered_set>

class CPDFBook;
class PDFValue;
class XRefTable;

namespace tavro {

struct DocumentFindings {
    bool metadata = false;  // a non-empty catalog Metadata stream
    bool info = false;      // an Info dictionary with entries
    int attachments = 0;    // entries of the attachment name tree
    int fields = 0;         // fields of the form model
};

struct PageFindings {
    bool metadata = false, thumb = false;
    bool invisible = false, hiddenLayers = false, images = false;
    bool fileAttachments = false, widgets = false, linksOrMedia = false, markup = false;
    int count() const;
};

DocumentFindings ScanDocument(CPDFBook &book);

class HiddenDataScan {
public:
    void Reset();
    PageFindings ScanPage(CPDFBook &book, int page);
    // Metadata streams met below page resources so far, each once.
    int resourceMetadataCount() const { return int(resourceMetadata_.size()); }

private:
    void Walk(XRefTable *xref, const PDFValue &value, int depth);
    void WalkResources(XRefTable *xref, const PDFValue &resources, int depth);

    std::unordered_set<uint64_t> visited_;
    std::unordered_set<uint64_t> resourceMetadata_;
};

}  // namespace tavro

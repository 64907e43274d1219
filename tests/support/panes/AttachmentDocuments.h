#pragma once
// Documents of the attachment pane's tests.
#include <string>

#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"

namespace tavro::test {

// One page with a FileAttachment annotation whose file is "note.txt".
inline std::string AnnotatedAttachmentDocument() {
    PdfBuilder b;
    b.addStreamAt(20, 0, "/Type /EmbeddedFile /Params << /Size 5 >>", "hello");
    b.addObjectAt(21, 0, "<< /Type /Filespec /F (note.txt) /UF (note.txt) /EF << /F 20 0 R >> >>");
    b.addObjectAt(22, 0, "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS 21 0 R >>");
    return PagesDocument(b, {"/MediaBox [0 0 200 200] /Annots [22 0 R]"});
}

}  // namespace tavro::test

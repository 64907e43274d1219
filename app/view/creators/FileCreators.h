#pragma once
// The creators that put a file into the document: the attachment at a
// click, embedding the file the user picks, and the image stamp over a
// dragged rectangle, showing the picture the user picks (a JPEG turned as
// its EXIF orientation says). A file that cannot be embedded or a picture
// that cannot be read makes no annotation and says so with its path. Both
// return to the hand afterwards; a cancelled file dialog stays in the tool.
#include <string>

#include "view/creators/CToolAnnotCreator.h"

class CToolAnnotFileAttach : public CToolAnnotCreator {
public:
    CToolAnnotFileAttach(CPDFBook *book, plat::Window *view);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
};

class CToolAnnotStamp : public CToolAnnotCreator {
public:
    // imagePath: a picture to place without asking (empty: the dialog
    // asks); subject: the new stamp's subject.
    CToolAnnotStamp(CPDFBook *book, plat::Window *view, const std::u16string &imagePath, bool rectangleOnly,
                    const std::u16string &subject, int page, double x, double y);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;

private:
    // Writes the model's turn into its annotation and takes the rectangle
    // the turned picture got.
    void ApplyRotation(int index);

    std::u16string m_imagePath;
    std::u16string m_subject;
    bool m_rectangleOnly;
};

namespace tavro {

// The name an attachment shows: the part of the path after its last "/".
std::u16string AttachmentName(const std::string &path);

}  // namespace tavro

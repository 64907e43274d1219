#pragma once
// An image file written as a new image XObject of a document being edited:
// JPEG data is kept as it is (DCT); PNG, GIF and BMP go through the image
// decoders of the drawing layer and TIFF through libtiff, written with
// Flate, an alpha channel as an 8-bit soft mask.
#include <cstdint>

class CDocUpdateEditor;
class XTavroWriter;

namespace tavro {

// What the file says of itself; a resolution of 0 is unstated.
struct ImageFileInfo {
    int width = 0, height = 0;
    double dpiX = 0, dpiY = 0;
};

// The new image's object number, 0 when the file is damaged, beyond the
// decoders' size bound, a CMYK JPEG or refused by the writer.
int32_t WriteImageFileObject(CDocUpdateEditor *editor, XTavroWriter *writer, const char *path,
                             ImageFileInfo *info = nullptr);

}  // namespace tavro

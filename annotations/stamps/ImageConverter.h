#pragma once
// Image files made into one-page PDF files: the page has the image's size
// at its stated resolution (72 dots per inch when it states none) and
// shows the whole image. JPEG data is kept as it is; PNG, GIF and BMP go
// through the image decoders of the drawing layer (alpha as a soft mask),
// TIFF through libtiff.

// Nonzero when output holds the page; a damaged image, one beyond the
// decoders' size bound or a failed write give 0 and leave no file.
int RunImageConverter(const char *image, const char *output);

#pragma once
// The link clipboard: the block of the "TAVRO_LINKS" format (the copy's
// identifier, the copied links' bounds at 7200 dots per inch and a one-page
// PDF document holding copies of them) and the clipboard document itself,
// written from a page's annotations and pasted onto another page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/BookGeometry.h"

class CPDFBook;

namespace tavro {

constexpr const char *kLinkClipboardFormat = "TAVRO_LINKS";
constexpr double kLinkClipboardResolution = 7200;

struct LinkBlock {
    std::string id;       // a GUID as 36 characters
    plat::ui::Rect rect;  // the copied links' bounds, pixels at 7200 dpi
    std::string pdf;
};

// A block of a clipboard format of this kind (the links', the
// annotations'): the format's name without its terminator, the identifier,
// the rectangle and the document.
std::vector<uint8_t> BuildClipBlock(std::string_view format, const LinkBlock &block);
// Nothing unless the bytes hold the whole header with the format's name,
// an identifier of the GUID form and a body that begins as a PDF file, and
// are within kMaxClipBlockSize.
std::optional<LinkBlock> ParseClipBlock(std::string_view format, const std::vector<uint8_t> &bytes);
// A block beyond this is no copy of ours (the annotations of a page, their
// appearances dropped, stay far below it).
constexpr size_t kMaxClipBlockSize = 64u << 20;

std::vector<uint8_t> BuildLinkBlock(const LinkBlock &block);
std::optional<LinkBlock> ParseLinkBlock(const std::vector<uint8_t> &bytes);
// The block's document as the file "_cd_<id>_" of folder: kept when it
// holds the same bytes, else created anew exclusively. Empty on failure.
std::string WritePasteFile(const std::string &folder, const LinkBlock &block);

// Writes a new one-page PDF file at path (created exclusively) holding
// copies of the page's annotations at the indices; its page box is their
// bounds grown by margin, with the page's rotation. Destinations into the
// document name their page by number. Above 0 on success.
int CopyAnnotsToFile(CPDFBook &book, int page, const std::vector<int> &indices, const std::string &path, double margin);
// Pastes the annotations of the clipboard file (of subtype, or all) onto
// page, their bounds' lower left corner at (x1, y1). The number pasted.
int PasteAnnotsFromFile(CPDFBook &book, int page, const std::string &path, const char *subtype, double x1, double y1,
                        double x2, double y2);

}  // namespace tavro

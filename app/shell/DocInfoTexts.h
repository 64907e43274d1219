#pragma once
// The texts of the document properties dialog that do not need a window:
// dates, sizes and the rows of the security and restriction categories.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

// A PDF date ("D:YYYYMMDDHHmmSS...") as "2020/07/08 PM 03:30:12" (the
// hour on the twelve-hour clock, 12 for noon and midnight; the time zone
// is not shown). Any other text is returned as it is.
std::string FormatPdfDate(const std::string &text);

// A decimal text with a comma before every group of three characters
// counted from the right: "1536000" gives "1,536,000".
std::string GroupThousands(const std::string &digits);

// A file length text as "1.46 MB (1,536,000 Bytes)", kilobytes below 1024 of them.
std::string FileSizeText(const std::string &lengthText);

// A crop box (x1, y1, x2, y2 in points) as "210.0 x 297.0 mm (8.27 x 11.69 in)".
std::string PageSizeText(const double box[4]);

// What the security categories show, gathered from the open document.
struct SecurityFacts {
    bool encrypted = false;
    bool standard = false;             // the handler's filter is "Standard"
    std::string methodText;            // the handler's name for its security
    int revision = 0;                  // R of the standard security
    int32_t permissions = 0;           // P of the standard security
    int cipher = 0;                    // 0 RC4, 1 AES-128, 2 AES-256
    bool openPassword = false;         // opening needs a password
    bool permissionsPassword = false;  // a non-empty owner password is set
    bool ownerOpened = false;          // opened with the owner password
    bool okToPrint = false, okToCopy = false, okToAddNotes = false, okToFillForm = false;
    bool canModify = false;
    bool signedFields = false;
};

// One row of a grid: caption and description by string number (a zero
// description number: the caption's string holds both, split at its line
// break), and the value text. A row in `details` belongs under the
// "Details" item.
struct DocInfoRow {
    int caption = 0;
    int description = 0;
    std::string value;
    bool details = false;
};

std::vector<DocInfoRow> SecurityRows(const SecurityFacts &facts);
std::vector<DocInfoRow> RestrictionRows(const SecurityFacts &facts);

// The caption and the description a row shows.
std::string RowCaption(const DocInfoRow &row);
std::string RowDescription(const DocInfoRow &row);

// String numbers of the rows.
enum DocInfoString : int {
    kDocStrBytes = 3000,
    kDocStrSecurityMethods = 3040,
    kDocStrNoSecurity = 3042,
    kDocStrAllowed = 3043,
    kDocStrNotAllowed = 3044,
    kDocStrPrint = 3045,
    kDocStrCopy = 3047,
    kDocStrAnnotations = 3049,
    kDocStrAssembly = 3051,
    kDocStrAccessibility = 3053,
    kDocStrFillForms = 3055,
    kDocStrChange = 3056,
    kDocStrOwnerOk = 3057,
    kDocStrDetails = 3058,
    kDocStrYesNo = 3059,
    kDocStrOpenPassword = 3060,
    kDocStrPermissionsPassword = 3061,
    kDocStrAlgorithm = 3062,
    kDocStrAm = 552,
    kDocStrPm = 553,
};

}  // namespace tavro

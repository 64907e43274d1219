#pragma once
// Installed faces that stand in for fonts a document names but does not
// embed, chosen by fontconfig from the family, weight and style the name
// and the font descriptor give (metric-compatible faces where the system
// has them: Liberation for Arial and Times New Roman, Carlito for Calibri).
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

// What a PDF font name says: "ABCDEF+Arial-BoldItalicMT" is the family
// "Arial", bold and italic.
struct FontNameStyle {
    std::string family;
    bool bold = false;
    bool italic = false;
};
FontNameStyle ParseFontNameStyle(const std::string &pdfName);
// The style a font asks for by its name and its descriptor's FontWeight
// (bold from kBoldWeight up).
FontNameStyle RequestedFontStyle(const std::string &pdfName, int fontWeight);

struct SubstituteRequest {
    std::string pdfName;
    // FontDescriptor FontWeight (100 to 900; 0 when absent).
    int fontWeight = 0;
    bool forceBold = false, italic = false, serif = false, fixedPitch = false;
    // Unicode values the font shows (a sample), so that a face which
    // lacks them gives way to one that has them.
    std::vector<uint32_t> sample;
};

struct SubstituteFace {
    std::string path;
    int faceIndex = 0;
    std::string family;  // the face's first family name
};

// The installed TrueType or OpenType face fontconfig matches for the
// request; false when there is none. Answered from the program's
// substitute cache (SubstituteCache.h) when it holds the request.
bool FindSubstituteFace(const SubstituteRequest &request, SubstituteFace *out);
// The same asked of fontconfig's whole configuration, always.
bool MatchSubstituteFace(const SubstituteRequest &request, SubstituteFace *out);

}  // namespace tavro

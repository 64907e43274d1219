#pragma once
// One watermark's settings: a text with its font, size, alignment and
// colour, or a file (an image, or one page of a PDF file) with a zoom;
// rotation, opacity, the place on the page, the pages it goes on and where
// it shows. A stamped watermark keeps the record's XML form beside it.
#include <cstdint>
#include <optional>
#include <string>

typedef struct _xmlNode xmlNode;

namespace tavro::stamps {

enum WatermarkType : int32_t { kTextWatermark = 0, kFileWatermark = 1 };
enum WatermarkFileType : int32_t { kImageFile = 0, kPdfFile = 1 };

class CWatermarkData {
public:
    CWatermarkData() = default;
    explicit CWatermarkData(const std::u16string &guidA) : guid(guidA) {}
    virtual ~CWatermarkData();

    // Every field of the other record but the second string; the
    // PostScript name only when the other record has one.
    void CopyFrom(const CWatermarkData &other);
    // 1 read, 0 no "Watermark" element at the top, -1 no XML (or longer
    // than kMaxSettingsBytes); the record is unchanged unless 1.
    int FromXml(const std::string &bytes);
    // From a "Watermark" element: absent integer attributes read 0.
    int ReadXml(xmlNode *element);
    // The XML form in the reader's names: integers in decimal, "ColorText"
    // as "r,g,b", LF line breaks in "Text"; empty when the document cannot
    // be made.
    std::string ToXml() const;

    std::u16string guid;
    int32_t type = kTextWatermark;
    // Lines separated by CR LF.
    std::u16string text;
    // Part of the shared layout; nothing sets or reads it.
    std::u16string secondString;
    std::u16string font;
    std::optional<std::string> postScriptName;
    // Red in the low byte.
    uint32_t color = 0;
    int32_t fontSize = 12;
    int32_t textAlign = 1;
    std::u16string file;
    int32_t fileType = kImageFile;
    int32_t page = 1;
    int32_t zoom = 100;
    int32_t rotate = 0;
    int32_t alpha = 50;
    int32_t vPos = 1;
    int32_t hPos = 1;
    int32_t posX = 0;
    int32_t posY = 0;
    int32_t scopeType = 0;
    int32_t scopeSubType = 0;
    int32_t scopeStartPage = 1;
    int32_t scopeEndPage = 1;
    int32_t viewType = 3;
};

}  // namespace tavro::stamps

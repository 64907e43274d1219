#pragma once
// The sticky note, the icon kinds (file attachment, sound), the stamp, the
// redaction mark and the free-text box with its typewriter variant.
#include <memory>
#include <string>

#include "annotations/model/AnnotShapes.h"

class CTavroStickyNoteAnnot : public CTavroAnnotation {
public:
    CTavroStickyNoteAnnot(double x, double y);

    AnnotPointF GetAnchorPoint(CPDFBook *book) override { return {float(noteX), float(noteY)}; }
    void GetPixelSize(CPDFBook *book, int *width, int *height) override;
    bool MoveBy(double dx, double dy) override;
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

    double noteX = 0, noteY = 0;
    int32_t hotSpotX = 0, hotSpotY = 0;
    int32_t iconNumber = 0;
    int32_t iconWidth = 32, iconHeight = 32;  // points
};

class CTavroIconAnnot : public CTavroAnnotation {
public:
    bool IsIconAnnot() const override { return true; }
    bool CanResize() const override { return false; }

protected:
    CTavroIconAnnot(int type, double x0, double y0, double x1, double y1);
};

class CTavroFileAttachAnnot : public CTavroIconAnnot {
public:
    CTavroFileAttachAnnot(double x0, double y0, double x1, double y1);

    void DrawOnPage(CPDFBook *book, plat::Graphics *graphics, double resolution) override;
    void GetPixelSize(CPDFBook *book, int *width, int *height) override;
    void DropCachedImage(CPDFBook *book) override;

    std::u16string GetFilePath() const { return filePath; }
    std::u16string GetDescription() const { return description; }
    void SetFilePath(const std::u16string &path) { filePath = path; }
    void SetDescription(const std::u16string &text) { description = text; }

    std::u16string filePath;
    std::u16string description;
    std::unique_ptr<plat::Bitmap> fileTypeIcon;
};

class CTavroSoundAnnot : public CTavroIconAnnot {
public:
    CTavroSoundAnnot(double x0, double y0, double x1, double y1);

    // The samples' format a new sound is written with.
    int32_t samplingRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
};

class CTavroStampAnnot : public CTavroBoxShapeAnnot {
public:
    // Stamp variants by name.
    static constexpr const char16_t *kImageStamp = u"Tavro_Image_Stamp";
    static constexpr const char16_t *kFormStamp = u"Tavro_Form_Stamp";
    static constexpr const char16_t *kLinkBackground = u"Tavro_Link_Background";
    static constexpr const char16_t *kStickerStamp = u"Tavro_Sticker_Stamp";

    CTavroStampAnnot(double x1, double y1, double x2, double y2, double lineWidth);

    int HitTest(CPDFBook *book, int x, int y) override;
    bool HasBorderWidth() const override;
    bool CanResize() const override { return !dragDrop && !selfDrawn; }
    int GetVariant() const override;
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

    int32_t rotation = 0;
    std::u16string stampName;
    std::u16string imageFile;
};

class CTavroRedactAnnot : public CTavroBoxShapeAnnot {
public:
    CTavroRedactAnnot(double x1, double y1, double x2, double y2);

    int HitTest(CPDFBook *book, int x, int y) override;
    void DrawResizeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas) override { DrawShapeHandles(book, canvas); }
    bool HasOverlayText() const override { return true; }
    bool HasFillColor() const override { return true; }
    bool HasBorderWidth() const override { return true; }
    int CopyFrom(const CTavroAnnotation *other) override;
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

    void SetOverlayText(const std::u16string &text) { overlayText = text; }
    std::u16string GetOverlayText() const { return overlayText; }

    int32_t markColor = -1;
    uint32_t overlayTextColor = 0;
    double overlayFontSize = 0;
    std::u16string overlayText = u"X";
    int32_t repeat = 1;
};

class CTavroFreeTextAnnot : public CTavroBoxShapeAnnot {
public:
    CTavroFreeTextAnnot(double lineWidth, int typewriter, double x1, double y1, double x2, double y2);

    int HitTest(CPDFBook *book, int x, int y) override;
    void DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *given) override {
        DrawShapeOutline(book, canvas, given);
    }
    void DrawResizeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas) override { DrawShapeHandles(book, canvas); }
    bool HasFont() const override { return true; }
    bool HasFillColor() const override { return !typewriter; }
    bool HasBorderWidth() const override { return !typewriter; }
    int GetVariant() const override { return typewriter ? 1 : 0; }
    int CopyFrom(const CTavroAnnotation *other) override;
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

    // Ignores an empty name.
    void SetFontName(const std::u16string &name);

    int32_t typewriter = 0;
    uint32_t textColor = 0;
    double fontSize = 12.0;
    int32_t lineHeight = 120;  // percent of the font size
    std::u16string fontName;
    int32_t underline = 0;
    int32_t strikeOut = 0;
    int32_t textAlign = 0;
};

// The default font of free text: by the "Lang" setting, else the locale.
std::u16string DefaultFreeTextFont();

// Allocating factories: null when memory is short.
std::unique_ptr<CTavroFileAttachAnnot> NewFileAttachModel(double x0, double y0, double x1, double y1);
std::unique_ptr<CTavroSoundAnnot> NewSoundModel(double x0, double y0, double x1, double y1);
std::unique_ptr<CTavroStampAnnot> NewStampModel(double x1, double y1, double x2, double y2, double lineWidth);
std::unique_ptr<CTavroFreeTextAnnot> NewFreeTextModel(double lineWidth, int typewriter, double x1, double y1, double x2,
                                                      double y2);

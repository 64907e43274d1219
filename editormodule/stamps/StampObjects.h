#pragma once
// The objects and marks of stamps, written and read through a document's
// update editor: text forms of headers and footers, the PieceInfo marks
// that name a stamp's application and marker, the catalog's records of
// header and footer items, the optional-content group and the form of a
// watermark; and the shown-page geometry that places them. Every operation
// answers 0 or nothing when the editor has no document or writer.
#include <cstdint>
#include <optional>
#include <string>

class CDocUpdateEditor;
class EngineDocument;
class PDFValue;
class XPDObj;

namespace tavro::stamps {

// PieceInfo applications, and the keys of their strings.
constexpr const char *kHeaderFooterApp = "TavroReader_HeaderFooter";
constexpr const char *kWatermarkApp = "TavroReader_Watermark";
constexpr const char *kHeaderFooterKey = "HeaderFooterPieceInfo";
constexpr const char *kWatermarkSettingsKey = "WatermarkSettings";
// The name of every watermark's optional-content group.
constexpr const char16_t *kWatermarkGroupName = u"Watermark";

// A form of the laid-out text (lines separated by LF), of its measured
// size, drawn in the colour (components 0..1); align 0 left, 1 centre, 2
// right; psName null or empty for the default fonts. Its object number, 0
// without text or fonts.
int32_t NewTextXObject(CDocUpdateEditor *editor, const std::u16string &text, const char *psName, int align, double r,
                       double g, double b, double boxWidth, double boxHeight, double fontSize);

// Marks form or image n with application app: with marker, Private /MC
// /marker (a short-form Private moves to the long form); with key, the
// string value in Private (null value: the key removed). The XObject's
// number when its PieceInfo became a new indirect object; 0 when an
// indirect PieceInfo was updated in place, or n is no form or image, or app
// or both marker and key are missing.
int32_t SetXObjectPieceInfo(CDocUpdateEditor *editor, int32_t n, const char *app, const char *marker, const char *key,
                            const std::string *value);
// The string under key of n's app entry: in Private when it is a
// dictionary (whose MC must be the marker when one is given), beside
// Private when Private is the marker's name.
std::optional<std::string> GetXObjectPieceInfoString(CDocUpdateEditor *editor, int32_t n, const char *app,
                                                     const char *marker, const char *key);
// The catalog's header and footer records (an array) under its indirect
// PieceInfo; takes the value. 1, or 0 without a document.
int SetHeaderFooterRecords(CDocUpdateEditor *editor, PDFValue records);
// A copy of the catalog's record array, or none when it has none.
void GetHeaderFooterRecords(CDocUpdateEditor *editor, PDFValue *out);

// The writer object holding the catalog's OCProperties (moved into or made
// as an indirect object).
XPDObj *GetOCPropertiesObject(CDocUpdateEditor *editor);
// A new "Watermark" group shown on screen and in print, not exported,
// listed in OCGs, D ON and the View, Print and Export usage entries; the
// document's optional-content configuration is built anew so that it
// counts at once. Its object number. It is NewWatermarkGroupObject followed
// by ListWatermarkGroup; a caller whose watermark may still fail makes the
// object first and lists it once the watermark exists.
int32_t NewWatermarkOCG(CDocUpdateEditor *editor);
int32_t NewWatermarkGroupObject(CDocUpdateEditor *editor);
int ListWatermarkGroup(CDocUpdateEditor *editor, int32_t group);
// The watermark form of source s (an image or a form) drawn through a
// Multiply state of the opacity (0..1), marked as a watermark and, with g >
// 0, governed by group g. 0 when s is no stream.
int32_t NewWatermarkXObject(CDocUpdateEditor *editor, int32_t s, int32_t g, double opacity);

// --- the page as shown: crop box turned by the page's rotation, zoom in
// percent, origin at the shown top left corner. Pages from 1.
int PageDisplayWidth(EngineDocument *doc, int page, int zoom);
int PageDisplayHeight(EngineDocument *doc, int page, int zoom);
// (0, 0) for a bad page or a rotation that is no multiple of 90.
void DisplayPointToPdf(EngineDocument *doc, int page, int zoom, double sx, double sy, double *x, double *y);
// Both corners; false (out untouched) where the point conversion fails.
bool DisplayRectToPdf(EngineDocument *doc, int page, const int rect[4], int zoom, double out[4]);

}  // namespace tavro::stamps

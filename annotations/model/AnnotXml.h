#pragma once
// Attribute and child access for the models' XML elements: integers in
// decimal, doubles with three decimals, booleans "Y"/"N", colours "r,g,b";
// numbers are read and written without the locale. XML may come from other
// users (talk appearances) or hand edits: a number that is not finite is
// ignored and the list sizes are capped.
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

// Per model: points of all strokes or vertices, ink strokes, markup boxes,
// rectangles and lines.
constexpr size_t kMaxXmlPoints = size_t(1) << 19;
constexpr size_t kMaxXmlStrokes = 4096;
constexpr size_t kMaxXmlBoxes = size_t(1) << 16;

// A new child element appended to parent.
xmlNodePtr XmlAppendChild(xmlDocPtr doc, xmlNodePtr parent, const char *name);
void XmlSetInt(xmlNodePtr e, const char *name, int64_t value);
// Three decimals, without the locale; not finite writes 0.000.
std::string FormatDouble3(double value);
void XmlSetDouble(xmlNodePtr e, const char *name, double value);
void XmlSetBool(xmlNodePtr e, const char *name, bool value);
void XmlSetText(xmlNodePtr e, const char *name, const std::u16string &text);
// "r,g,b" of a colour with red in the low byte; -1 writes "-1,-1,-1".
void XmlSetColor(xmlNodePtr e, const char *name, int64_t color);
void XmlSetElementText(xmlNodePtr e, const std::u16string &text);

bool XmlHas(xmlNodePtr e, const char *name);
// Absent or unreadable: 0; beyond the type's range: clamped.
int64_t XmlGetInt64(xmlNodePtr e, const char *name);
int32_t XmlGetInt(xmlNodePtr e, const char *name);
// A number truncated to an integer ("w" and "h" of a pop-up).
int32_t XmlGetTruncated(xmlNodePtr e, const char *name);
// Absent: 0; not finite: the field keeps its value.
void XmlReadDouble(xmlNodePtr e, const char *name, double *field);
// "Y", "true" or "yes" in any case.
bool XmlGetBool(xmlNodePtr e, const char *name);
std::u16string XmlGetText(xmlNodePtr e, const char *name);
// Three integers "a,b,c"; false when three cannot be read.
bool XmlGetTriple(xmlNodePtr e, const char *name, int64_t *out);
// Up to max finite numbers separated by commas, from the start; the count read.
int ParseNumberList(const std::string &text, double *out, int max);

xmlNodePtr XmlFirstChild(xmlNodePtr e, const char *name);
std::vector<xmlNodePtr> XmlChildren(xmlNodePtr e, const char *name);
// The elements at a slash path below e ("Rects2/Rect2"), in document order.
std::vector<xmlNodePtr> XmlNodesAt(xmlNodePtr e, const std::string &path);

// RGB bytes of a colour (red in the low byte) from three integers' low bytes.
uint32_t ColorFromTriple(const int64_t *t);

}  // namespace tavro

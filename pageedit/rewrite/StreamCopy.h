#pragma once
// A stream of the document copied into a new object of its writer: the
// dictionary rebuilt (references kept) and the data as encoded.
class CDocUpdateEditor;
class PDFValue;
class XPDObj;

namespace tavro {

// The stream's dictionary as a new value to change before the copy.
PDFValue CopyStreamDict(CDocUpdateEditor *editor, const PDFValue &stream);
// A new writer object holding dict (taken over) and the stream's encoded
// data; null when the data cannot be copied (dict is then freed).
XPDObj *NewStreamObjectCopy(CDocUpdateEditor *editor, const PDFValue &stream, PDFValue dict);

}  // namespace tavro

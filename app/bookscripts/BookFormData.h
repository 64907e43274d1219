#pragma once
// The field values of a book's form exchanged as FDF and XFDF files. The
// exports name the document (a temporary or untitled one by its display
// name) and carry its identifiers; files are written through a temporary
// file renamed into place, so a failure keeps what was there. The imports
// set the fields the file names and then refill the book's form-data XML,
// mark the document modified and tell the view once.
#include <memory>
#include <string>
#include <unordered_map>

class CFormXMLDoc;
class CPDFBook;
class CXfdfData;
class XKvFDFWriter;

namespace tavro {

// The document's name as exports give it.
std::u16string FormDataFileName(CPDFBook &book);
// A writer or data set for the open document with its name and
// identifiers set; null without the book's incremental writer.
std::unique_ptr<XKvFDFWriter> CreateFdfWriter(CPDFBook &book);
std::unique_ptr<CXfdfData> PrepareXfdfData(CPDFBook &book);

// The number of values changed.
int ImportFdfFormData(CPDFBook &book, const std::string &path);
int ImportXfdfFormData(CPDFBook &book, const std::string &path);
// Whether the file was written; a form without values writes none.
bool ExportFdfFormData(CPDFBook &book, const std::string &path);
// table and mode choose the fields as CXfdfData::CollectFields does.
bool ExportXfdfFormData(CPDFBook &book, const std::string &path, const std::unordered_map<int, int> *table = nullptr,
                        int mode = 0);

// Writes every field's value into the book's current form-data XML (made
// when there is none) and copies it into the snapshot.
void FillFormXml(CPDFBook &book);

// The program's form-data XML: one element per field path, the value its
// text. A source is XML text (it begins with "<"), an http or https
// address (lower-case "http") fetched by the HTTP layer, or a readable
// file; the XML layer never expands entities nor loads a DTD.
bool LoadFormXml(CFormXMLDoc &doc, const std::u16string &source);
// Sets every field the document names; the number of values changed.
int ApplyFormXml(CPDFBook &book, CFormXMLDoc &doc);
// 0 without an open document, else 1; a source that cannot be read shows
// its error (or string 78) and leaves the fields and the data as they were.
int ImportFormData(CPDFBook &book, const std::u16string &source);
// 0 without an open document, else 1.
int ExportFormData(CPDFBook &book, const std::u16string &target);
// The current form data written to a file (through a temporary file
// renamed into place) or posted to an address beginning with "http" in any
// letter case; a failure shows its error. Whether it succeeded.
bool SaveFormXml(CPDFBook &book, const std::u16string &target);
// The current form data refilled from the fields, as UTF-8 XML text.
std::u16string GetFormXmlText(CPDFBook &book);

// The form's import and export commands: a file chosen through the
// prompt's dialog goes to the exchange its extension names (fdf, xfdf or
// xml, any letter case); another extension does nothing. Whether a file
// was chosen and exchanged.
bool RunImportFormDataCommand(CPDFBook &book);
bool RunExportFormDataCommand(CPDFBook &book);

}  // namespace tavro

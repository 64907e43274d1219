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

}  // namespace tavro

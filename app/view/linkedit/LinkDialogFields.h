#pragma once
// The link properties dialog as the tools run it: through the prompt seam
// by name, with the record and what the dialog needs of the book as
// fields, so tests script it and the program shows the Qt dialog.
#include <string>

#include "ui/core/Prompt.h"
#include "view/linkedit/CLinkData.h"

class CPDFBook;

namespace tavro {

constexpr const char *kLinkDialogName = "LinkDialog";

// Field names: the record's fields by their names, and the book's page
// count ("pageCount") and document path ("documentPath", UTF-8).
plat::DialogFields LinkDataToFields(const CLinkData &data, int pageCount, const std::u16string &documentPath);
// Fields absent or not numbers keep the record's values.
void LinkDataFromFields(const plat::DialogFields &fields, CLinkData *data);

// Runs the dialog on the record; on OK the record holds the choices and the
// book's window gets DOC_EVENT_DOC_CHANGED. False on Cancel or without a
// prompt.
bool RunLinkDialog(CPDFBook &book, CLinkData *data);

// The file a link stores: a relative path as it is; an absolute one
// relative to the document's folder (with ".." segments) when the document
// has a path; else as it is. UTF-8 POSIX paths.
std::string LinkFileForDocument(const std::string &file, const std::string &documentPath);

}  // namespace tavro

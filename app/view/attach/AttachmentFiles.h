#pragma once
// What opening and saving an attachment hands to the desktop: the argument
// vector of a new instance of this program for a PDF attachment (each
// switch with its value one argument, so a name chosen by the document
// cannot add switches or words), and the save dialog's request with the
// name made safe for a file name.
#include <string>
#include <vector>

#include "ui/core/Prompt.h"

namespace tavro {

// The format with its first "%s" replaced by the text.
std::string WithName(const std::string &format, const std::string &text);
// The name ends with ".pdf" in any letter case.
bool IsPdfAttachmentName(const std::string &fileName);
// Backslash, slash, colon, asterisk, question mark, double quote, less-than,
// greater-than and vertical bar become "_".
std::string CleanAttachmentName(const std::string &fileName);
// The save dialog for an attachment: the cleaned name, a filter and default
// extension from its extension.
plat::FileDialogRequest AttachmentSaveRequest(const std::string &fileName);
// The arguments of the new instance that shows a PDF attachment read-only:
// its title is string 428 with the file name, its shown name fakeName.
std::vector<std::string> PdfAttachmentArguments(const std::string &workFile, const std::string &fileName,
                                                const std::string &fakeName);

}  // namespace tavro

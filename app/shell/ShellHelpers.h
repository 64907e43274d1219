#pragma once
// Small plain functions shared by the document class, the layers, the panes
// and the dialogs: file-dialog filter strings, proposed save names, colour
// and string parsing, whole-file read and write, the machine identifier.
#include <cstdint>
#include <string>
#include <vector>

// Appends one "name|patterns|" entry per pair of the filter text; stops at
// the first pair whose name or patterns are empty. Gives the entries added.
int ParseFileFilter(const std::string &filter, std::vector<std::string> &entries);
// 1-based index of the first entry listing "*.ext" as a whole pattern
// closed by a bar; 1 when none.
int FindFilterIndex(const std::vector<std::string> &entries, const std::string &ext);

// "#RRGGBB" as 0x00BBGGRR; any other length gives 0.
uint32_t ParseHtmlColor(const std::string &text);
// Appends the non-empty tokens between any of the delimiter characters.
int SplitString(const std::string &text, const std::string &delimiters, std::vector<std::string> &tokens);
// A bare file name from a title: no scheme, folders or extension, trimmed,
// with the characters file names cannot hold replaced by '_'.
std::string SanitizeFileName(const std::string &text);

// Size of the file (0 when it cannot be opened or read). With a buffer,
// reads the whole file into size + 1 zero-filled bytes.
int64_t ReadFileToBuffer(std::vector<uint8_t> *buffer, int64_t *size, const std::string &path);
// Replaces the file with the bytes through the atomic replacement
// (base/ReplacedFile.h), so a failure keeps the old file.
bool WriteBufferToFile(const void *bytes, size_t count, const std::string &path);

// The machine's identifier (/etc/machine-id), empty when it cannot be read.
std::string ReadMachineGuid();

// The browser protected-mode broker does not exist here: never in that
// mode, and the broker calls give -1.
bool IsIEProtectedMode();
int SaveFileInProtectedMode(void *state, const std::string &tempFile);
int CancelProtectedModeSave(void *state);

namespace plat {
struct FileFilter;
}

namespace tavro {

// The entries of a filter text as dialog filters ("PDF Files (*.pdf)",
// {"*.pdf"}).
std::vector<plat::FileFilter> FileFiltersFromText(const std::string &filter);

// Replaces each of \ / " < > | ? * : by an underscore.
std::string ReplaceFileNameChars(std::string text);

// The proposed save name from a book's title, display name and path: the
// last path part, ext cut when it ends the name (any case), unsafe
// characters replaced, ext appended; the path itself when there is no name.
std::string DefaultSaveName(const std::string &title, const std::string &displayName, const std::string &filePath,
                            const std::string &ext);

// The save filter (all reader files, PDF files, all files) and the dialog
// title, from the string table with the built-in texts as fallback.
std::string SaveAsFilter();
std::string SaveAsTitle();

// The page-count label beside the page combo: " / n" for a document
// without page labels; with labels "c/n", with a leading blank below page 100.
std::string FormatPageOfCount(int current, int count, bool hasLabels);

}  // namespace tavro

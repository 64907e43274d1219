#pragma once
// The page change dialog of the module: one class for five operations by
// mode. Modes 1 to 3 act at once on a book of the dialog's own and write the
// result to a new file of the module's folder; mode 5 asks for a file and
// imports it; mode 4 runs the named dialog kPageChangeDialog (start and end
// page, separate files) and extracts the range. With the host's book the
// dialog changes nothing and only hands back what the user chose.
#include <memory>
#include <string>

class CPDFBook;

namespace tavro {

class CTavroEditorModuleApp;

constexpr const char *kPageChangeDialog = "CPDFPageChange";
// The named dialog's fields: the page count, the confirmed range and the
// check box ("0" or "1").
constexpr const char *kPageChangeCount = "count";
constexpr const char *kPageChangeFirst = "first";
constexpr const char *kPageChangeLast = "last";
constexpr const char *kPageChangeSeparate = "separate";

enum PageChangeMode : int {
    kPageChangeInsert = 1,
    kPageChangeDelete = 2,
    kPageChangeDuplicate = 3,
    kPageChangeExtract = 4,
    kPageChangeImport = 5,
};

class CPDFPageChange {
public:
    // hostBook: the caller's open book (then nothing is changed), or null
    // for a book of the dialog's own opened from sourcePath.
    CPDFPageChange(const CTavroEditorModuleApp &app, int mode, std::string sourcePath, int page,
                   CPDFBook *hostBook = nullptr);
    ~CPDFPageChange();
    CPDFPageChange(const CPDFPageChange &) = delete;
    CPDFPageChange &operator=(const CPDFPageChange &) = delete;

    // True when it ended as with OK (modes 1 to 3 and 5 always do once the
    // document opened), false when cancelled or the file did not open.
    bool DoModal();

    // The file or folder produced; empty when nothing was.
    const std::string &outputPath() const { return outputPath_; }
    // With the host's book: the file chosen to import (mode 5), the folder
    // or file chosen as the target (mode 4).
    const std::string &importPath() const { return importPath_; }
    const std::string &target() const { return target_; }

private:
    bool OpenOwnBook();
    // The book saved to a new file of the module's folder as the output.
    void SaveOutputCopy();
    void RunImport();
    bool RunExtract();
    void ExtractSeparate(int first, int last, const std::string &folder);
    void Error(int stringId) const;

    const CTavroEditorModuleApp &app_;
    int mode_;
    std::string sourcePath_;
    int page_;
    CPDFBook *book_;
    std::unique_ptr<CPDFBook> ownBook_;
    std::string outputPath_;
    std::string importPath_;
    std::string target_;
};

// The book as it stands saved to a new file of the module's folder: its
// path, empty when it could not be written.
std::string SaveBookCopy(const CTavroEditorModuleApp &app, CPDFBook &book);

// A page box's text kept in 1..count: below 1 or no number gives "1",
// above the count the count.
std::string KeepPageInRange(const std::string &text, int count);

}  // namespace tavro

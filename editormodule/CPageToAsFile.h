#pragma once
// "Save As Type": a page range of a PDF file as text, JPEG pictures, HTML,
// HWP or an Office document. The dialog's controls are the named dialog
// kPageToAsFileDialog; the text and pictures are made from the dialog's own
// book, the other forms by converter libraries of the program folder. A
// conversion runs on a worker thread while the seam's progress box says
// what is being saved, then how it went.
#include <memory>
#include <string>

class CPDFBook;

namespace plat {
class Module;
}

namespace tavro {

class CTavroEditorModuleApp;

constexpr const char *kPageToAsFileDialog = "CPageToAsFile";
// The named dialog's fields: the page count, the range, the format ("1" to
// "7"), "preset" ("1": the caller fixed the format, its buttons are
// disabled), the size, "ratio" ("1" percent, "0" pixels) and the
// orientation of a pixel size ("0" horizontal, "1" vertical).
constexpr const char *kSaveAsCount = "count";
constexpr const char *kSaveAsFirst = "first";
constexpr const char *kSaveAsLast = "last";
constexpr const char *kSaveAsFormat = "format";
constexpr const char *kSaveAsPreset = "preset";
constexpr const char *kSaveAsSize = "size";
constexpr const char *kSaveAsRatio = "ratio";
constexpr const char *kSaveAsOrientation = "orientation";

enum SaveAsFormat : int {
    kSaveAsNone = 0,
    kSaveAsText = 1,
    kSaveAsImage = 2,
    kSaveAsHtml = 3,
    kSaveAsHwp = 4,
    kSaveAsWord = 5,
    kSaveAsPowerPoint = 6,
    kSaveAsExcel = 7,
};

// What a conversion hands its worker.
struct ConvertJob {
    const plat::Module *library = nullptr;  // null for text and pictures
    std::string name;                       // the default name (pictures, HTML)
    std::string target;                     // the chosen file or folder
    int firstPage = 1, lastPage = 1;
    bool ratio = true;
    int size = 100;
    int orientation = -1;
    int format = kSaveAsText;
    // Set by the worker.
    int htmlError = 0;  // the HTML converter's code of a failed page
};

class CPageToAsFile {
public:
    CPageToAsFile(const CTavroEditorModuleApp &app, std::string sourcePath, int size);
    ~CPageToAsFile();
    CPageToAsFile(const CPageToAsFile &) = delete;
    CPageToAsFile &operator=(const CPageToAsFile &) = delete;

    void SetFormat(int format) { format_ = format; }
    void SetDefaultName(std::string name) { defaultName_ = std::move(name); }

    // True when a conversion ran (its result in outputPath), false when the
    // dialog was cancelled or the file did not open.
    bool DoModal();
    // The file or folder produced; empty when nothing was.
    const std::string &outputPath() const { return outputPath_; }

    // One per format: 1 when a conversion ran or a missing library was
    // reported, 0 when the choice of file or folder was cancelled.
    int SaveAsText(ConvertJob &job);
    int SaveAsImages(ConvertJob &job);
    int SaveAsHtml(ConvertJob &job);
    int SaveAsHwp(ConvertJob &job);
    int SaveAsOffice(ConvertJob &job);

    // The box side in pixels of a page's picture: the larger side at the
    // ratio's resolution, or the pixel size.
    int PageImageBox(const ConvertJob &job, int page);
    // The scale PDFtoHTML takes for the page.
    float HtmlScale(const ConvertJob &job, int page);

private:
    // The default name without extension, "Untitled" when empty, with ext.
    std::string DefaultFileName(const char *ext) const;
    // The save dialog of a format; empty when cancelled.
    std::string ChooseFile(int filterString, const char *ext);
    std::string ChooseFolder(int titleString);
    // The converter library, or null after string 50 named it.
    std::unique_ptr<plat::Module> LoadConverter(const char *fileName);
    // Runs the job on its worker while the progress box shows; the output
    // path is its target on success.
    void Convert(ConvertJob &job);
    bool RunWorker(ConvertJob &job);
    bool ConvertText(const ConvertJob &job);
    bool ConvertImages(const ConvertJob &job);
    bool ConvertHtml(ConvertJob &job);
    bool ConvertHwp(const ConvertJob &job);
    bool ConvertOffice(const ConvertJob &job);
    void Message(const std::string &text) const;

    const CTavroEditorModuleApp &app_;
    std::string sourcePath_;
    std::string defaultName_;
    int size_;
    int format_ = kSaveAsNone;
    std::unique_ptr<CPDFBook> book_;
    std::unique_ptr<plat::Module> library_;
    std::string outputPath_;
};

// A file name's base: without its folder and its extension.
std::string SaveAsBaseName(const std::string &name);

}  // namespace tavro

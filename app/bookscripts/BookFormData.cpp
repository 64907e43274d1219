#include "bookscripts/BookFormData.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynStringPtr.h"
#include "core/ReplacedFile.h"
#include "document/EngineDocument.h"
#include "document/FdfFile.h"
#include "forms/CFormModel.h"
#include "forms/FieldDisplay.h"
#include "forms/FormText.h"
#include "forms/XKvFDFWriter.h"
#include "forms/xfdf/XfdfData.h"
#include "http/HttpForm.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "writer/XTavroIncrementalWriter.h"
#include "xml/XMLDoc.h"

namespace tavro {
namespace {

XTavroIncrementalWriter *WriterOf(CPDFBook &book) {
    UpdateEditingService *editing = UpdateEditingOf(book);
    return editing ? editing->writer() : nullptr;
}

// The document's own (second) identifier as upper-case hexadecimal, empty
// without one.
std::string DocumentIdHex(CPDFBook &book) {
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    const EngineDocument *doc = book.m_renderer ? book.m_renderer->m_doc.get() : nullptr;
    const DynString *id = doc ? doc->getFileId2() : nullptr;
    std::string hex;
    char byte[3];
    for (int i = 0; id && i < id->getLength(); ++i) {
        std::snprintf(byte, sizeof byte, "%02X", unsigned(static_cast<unsigned char>(id->getChar(i))));
        hex += byte;
    }
    return hex;
}

// After an import changed values: the form data, the flags and the view.
void ValuesChanged(CPDFBook &book, CFormModel &model) {
    ShowFormattedValues(model);
    FillFormXml(book);
    if (book.m_annotManager) book.m_annotManager->MarkChanged();
    book.m_modified = 1;
    FlushFormChanges(book);
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->PostEvent(DOC_EVENT_FIELD_CHANGED, 0);
}

}  // namespace

std::u16string FormDataFileName(CPDFBook &book) {
    if (book.IsTemporaryDocument()) return book.GetDisplayName();
    const std::u16string path = book.GetFilePath();
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<XKvFDFWriter> CreateFdfWriter(CPDFBook &book) {
    XTavroIncrementalWriter *writer = WriterOf(book);
    if (!writer) return nullptr;
    auto fdf = std::make_unique<XKvFDFWriter>(writer->GetTempFolder().c_str());
    if (!fdf->isOk()) return nullptr;
    fdf->SetFileName(FormDataFileName(book).c_str());
    if (!writer->getFileId1().empty()) fdf->SetOriginalId(writer->getFileId1().c_str());
    const std::string own = DocumentIdHex(book);
    fdf->SetModifiedId((own.empty() ? writer->getFileId1() : own).c_str());
    return fdf;
}

std::unique_ptr<CXfdfData> PrepareXfdfData(CPDFBook &book) {
    XTavroIncrementalWriter *writer = WriterOf(book);
    if (!writer) return nullptr;
    auto data = std::make_unique<CXfdfData>();
    const std::string own = DocumentIdHex(book);
    data->Assign(FormDataFileName(book), plat::Utf8ToUtf16(writer->getFileId1()),
                 plat::Utf8ToUtf16(own.empty() ? writer->getFileId2() : own));
    return data;
}

int ImportFdfFormData(CPDFBook &book, const std::string &path) {
    CFormModel *model = FormModelOf(book);
    XTavroIncrementalWriter *writer = WriterOf(book);
    if (!model || !writer) return 0;
    FdfFile fdf(tavro::MakeDynString(path.c_str()).get(), nullptr);
    if (!fdf.isOk() || !fdf.getFields()) return 0;
    std::vector<std::pair<const DynString *, const DynString *>> pairs;
    for (int i = 0; i < fdf.getFields()->getCount(); ++i) {
        const FdfField *f = fdf.getFields()->getField(i);
        if (f && f->valid && f->fullName) pairs.emplace_back(f->fullName.get(), f->value.get());
    }
    const int changed = pairs.empty() ? 0 : model->SetValuesByName(pairs);
    if (changed > 0) ValuesChanged(book, *model);
    return changed;
}

int ImportXfdfFormData(CPDFBook &book, const std::string &path) {
    CFormModel *model = FormModelOf(book);
    if (!model || !WriterOf(book)) return 0;
    // Media of the page pause first.
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->SendEvent(DOC_EVENT_PAGE_LEAVE, 0);
    CXfdfData data;
    if (data.Load(plat::Utf8ToUtf16(path)) <= 0) return 0;
    const int changed = data.ApplyFields(*model);
    if (changed > 0) ValuesChanged(book, *model);
    return changed;
}

bool ExportFdfFormData(CPDFBook &book, const std::string &path) {
    CFormModel *model = FormModelOf(book);
    std::unique_ptr<XKvFDFWriter> fdf = model ? CreateFdfWriter(book) : nullptr;
    return fdf && model->ExportToFdf(fdf.get()) != 0 && fdf->WriteToFile(path.c_str()) == 0;
}

bool ExportXfdfFormData(CPDFBook &book, const std::string &path, const std::unordered_map<int, int> *table, int mode) {
    CFormModel *model = FormModelOf(book);
    if (!model) return false;
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->SendEvent(DOC_EVENT_PAGE_LEAVE, 0);
    std::unique_ptr<CXfdfData> data = PrepareXfdfData(book);
    return data && data->CollectFields(*model, table, mode) > 0 && data->Save(plat::Utf8ToUtf16(path), false, true);
}

void FillFormXml(CPDFBook &book) {
    CFormModel *model = FormModelOf(book);
    if (!model) return;
    CFormXMLDoc &current = book.m_formXml[0];
    if (!current.document()) current.CreateNew(u"UTF-8");
    for (int n = 0; n < model->GetFieldCount(); ++n) {
        current.SetPathText(TextStringToU16(model->GetFieldName(n)), TextStringToU16(model->GetFieldValue(n).get()));
    }
    book.m_formXml[1].LoadXMLString(current.GetXML());
}

namespace {

constexpr char16_t kFormXmlEncoding[] = u"UTF-8";
// Shown when a form-data source gives no error of its own.
constexpr int kImportFailedString = 78;

bool StartsWith(const std::u16string &text, const std::u16string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool StartsWithHttpAnyCase(const std::u16string &text) {
    if (text.size() < 4) return false;
    static constexpr char16_t kHttp[] = u"http";
    for (size_t i = 0; i < 4; ++i)
        if ((text[i] | 0x20) != kHttp[i]) return false;
    return true;
}

// The address with its scheme in lower case, as the HTTP layer takes it.
std::u16string LowerScheme(std::u16string url) {
    const size_t end = url.find(u"://");
    for (size_t i = 0; end != std::u16string::npos && i < end; ++i)
        if (url[i] >= u'A' && url[i] <= u'Z') url[i] = char16_t(url[i] + (u'a' - u'A'));
    return url;
}

void ShowError(const std::string &text) {
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox({text, {}, plat::Buttons::Ok, plat::Icon::None, 0});
}

// An http or https address fetched (the layer bounds the body) and merged.
bool MergeFetched(CFormXMLDoc &doc, const std::u16string &address) {
    CHttpForm form;
    if (!form.SetUrl(address.c_str()) || (form.scheme != u"http" && form.scheme != u"https")) {
        doc.lastErrorText = u"The address is not an http or https address.";
        return false;
    }
    if (!form.Send(address, false)) {
        doc.lastErrorText = form.errorText;
        return false;
    }
    CFormXMLDoc fetched;
    if (!fetched.LoadEncodedString(form.responseText)) {
        doc.lastErrorText = fetched.lastErrorText;
        return false;
    }
    return fetched.MergeInto(doc);
}

bool Readable(const std::u16string &path) {
    FILE *f = fopen(plat::Utf16ToUtf8(path).c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

}  // namespace

bool LoadFormXml(CFormXMLDoc &doc, const std::u16string &source) {
    if (source.empty()) return false;
    if (source[0] == u'<') return doc.MergeXMLText(source) != nullptr;
    if (StartsWith(source, u"http")) return MergeFetched(doc, source);
    if (Readable(source)) return doc.MergeXMLFile(source) != nullptr;
    return false;
}

int ApplyFormXml(CPDFBook &book, CFormXMLDoc &doc) {
    FormModelService *forms = book.m_formModel.get();
    if (!forms || !doc.document()) return 0;
    int changed = 0;
    for (int n = 0; n < forms->FieldCount(); ++n) {
        std::u16string text;
        if (doc.GetPathText(forms->GetFieldName(n), &text) == 1) changed += forms->SetFieldValue(n, text);
    }
    if (changed > 0) {
        if (book.m_annotManager) book.m_annotManager->MarkChanged();
        book.m_modified = 1;
        if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->PostEvent(DOC_EVENT_FIELD_CHANGED, 0);
    }
    return changed;
}

int ImportFormData(CPDFBook &book, const std::u16string &source) {
    if (!book.IsOpen()) return 0;
    CFormXMLDoc &current = book.m_formXml[0];
    current.lastErrorText.clear();
    if (LoadFormXml(current, source)) {
        ApplyFormXml(book, current);
    } else {
        ShowError(plat::Utf16ToUtf8(current.lastErrorText.empty() ? LoadResourceString(kImportFailedString)
                                                                  : current.lastErrorText));
        book.m_formXml[1].MergeInto(current);
    }
    FillFormXml(book);
    return 1;
}

bool SaveFormXml(CPDFBook &book, const std::u16string &target) {
    CFormXMLDoc &current = book.m_formXml[0];
    if (!current.document() || target.empty()) return false;
    current.SetEncoding(kFormXmlEncoding);
    const std::string bytes = current.GetXMLUtf8();
    std::u16string error;
    bool ok = false;
    if (StartsWithHttpAnyCase(target)) {
        // The book keeps no cookie of a host, so the post carries none.
        CHttpForm form;
        ok = form.PostData(LowerScheme(target), reinterpret_cast<const uint8_t *>(bytes.data()), int32_t(bytes.size()),
                           u"text/xml;charset=UTF-8") > 0;
        if (!ok) error = form.errorText;
    } else {
        // The user's earlier file stays until the new one is complete.
        ReplacedFile file;
        FILE *f = file.Open(plat::Utf16ToUtf8(target).c_str());
        ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && file.Commit();
        if (!ok) error = u"The form data could not be saved to " + target + u".";
    }
    if (!ok && !error.empty()) ShowError(plat::Utf16ToUtf8(error));
    return ok;
}

int ExportFormData(CPDFBook &book, const std::u16string &target) {
    if (!book.IsOpen()) return 0;
    FillFormXml(book);
    SaveFormXml(book, target);
    return 1;
}

std::u16string GetFormXmlText(CPDFBook &book) {
    FillFormXml(book);
    CFormXMLDoc &current = book.m_formXml[0];
    if (!current.document()) return std::u16string();
    current.SetEncoding(kFormXmlEncoding);
    return current.GetXML();
}

namespace {

constexpr int kImportTitleString = 34;
constexpr int kExportTitleString = 35;

// The extension after the last "." of the file name, in lower case.
std::string LowerExtension(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot + 1);
    for (char &ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return ext;
}

std::optional<std::string> ChooseFile(plat::FileDialogRequest request) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return std::nullopt;
    request.filters = {{"Form Data Files(*.fdf)", {"*.fdf"}},
                       {"XML Form Data File(*.xfdf)", {"*.xfdf"}},
                       {"Tavro Form Data Files(*.xml)", {"*.xml"}}};
    request.defaultExtension = "fdf";
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty()) return std::nullopt;
    return chosen->paths.front();
}

}  // namespace

bool RunImportFormDataCommand(CPDFBook &book) {
    if (!book.IsOpen()) return false;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Open;
    request.title = plat::Utf16ToUtf8(LoadResourceString(kImportTitleString));
    const std::optional<std::string> path = ChooseFile(request);
    if (!path) return false;
    const std::string ext = LowerExtension(*path);
    if (ext == "fdf") return ImportFdfFormData(book, *path), true;
    if (ext == "xfdf") return ImportXfdfFormData(book, *path), true;
    if (ext == "xml") return ImportFormData(book, plat::Utf8ToUtf16(*path)), true;
    return false;
}

bool RunExportFormDataCommand(CPDFBook &book) {
    if (!book.IsOpen()) return false;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    request.title = plat::Utf16ToUtf8(LoadResourceString(kExportTitleString));
    // The document's title up to its last ".".
    const std::string title = plat::Utf16ToUtf8(FormDataFileName(book));
    request.fileName = title.substr(0, title.find_last_of('.'));
    const std::optional<std::string> path = ChooseFile(request);
    if (!path) return false;
    const std::string ext = LowerExtension(*path);
    if (ext == "fdf") return ExportFdfFormData(book, *path);
    if (ext == "xfdf") return ExportXfdfFormData(book, *path);
    if (ext == "xml") return ExportFormData(book, plat::Utf8ToUtf16(*path)) > 0;
    return false;
}

}  // namespace tavro

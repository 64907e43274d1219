#include "view/linkedit/LinkDialogFields.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"

namespace tavro {

namespace {

struct IntField {
    const char *name;
    int CLinkData::*field;
};
constexpr IntField kIntFields[] = {
    {"linkType", &CLinkData::linkType},       {"highlightStyle", &CLinkData::highlightStyle},
    {"borderWidth", &CLinkData::borderWidth}, {"borderType", &CLinkData::borderType},
    {"actionKind", &CLinkData::actionKind},   {"pageIndex", &CLinkData::pageIndex},
};

bool ReadNumber(const plat::DialogFields &fields, const char *name, long *out) {
    auto it = fields.find(name);
    if (it == fields.end() || it->second.empty()) return false;
    char *end = nullptr;
    errno = 0;
    const long v = strtol(it->second.c_str(), &end, 10);
    if (errno || *end) return false;
    *out = v;
    return true;
}

std::vector<std::string> Segments(const std::string &path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string s = path.substr(start, end - start);
        if (s == "..") {
            if (!out.empty()) out.pop_back();
        } else if (!s.empty() && s != ".") {
            out.push_back(s);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace

plat::DialogFields LinkDataToFields(const CLinkData &data, int pageCount, const std::u16string &documentPath) {
    plat::DialogFields f;
    for (const IntField &i : kIntFields) f[i.name] = std::to_string(data.*i.field);
    f["color"] = std::to_string(data.color);
    f["url"] = plat::Utf16ToUtf8(data.url);
    f["filePath"] = plat::Utf16ToUtf8(data.filePath);
    f["pageCount"] = std::to_string(pageCount);
    f["documentPath"] = plat::Utf16ToUtf8(documentPath);
    return f;
}

void LinkDataFromFields(const plat::DialogFields &fields, CLinkData *data) {
    long v = 0;
    for (const IntField &i : kIntFields)
        if (ReadNumber(fields, i.name, &v)) data->*i.field = int(v);
    if (ReadNumber(fields, "color", &v)) data->color = uint32_t(v) & 0xFFFFFF;
    if (auto it = fields.find("url"); it != fields.end()) data->url = plat::Utf8ToUtf16(it->second);
    if (auto it = fields.find("filePath"); it != fields.end()) data->filePath = plat::Utf8ToUtf16(it->second);
}

bool RunLinkDialog(CPDFBook &book, CLinkData *data) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt || !data) return false;
    plat::DialogFields fields = LinkDataToFields(*data, book.m_pageCount, book.GetFilePath());
    const plat::Answer answer = prompt->runDialog(kLinkDialogName, fields);
    plat::Window *view = book.m_bookView ? book.m_bookView->GetWindow() : nullptr;
    // The keys go back to the view whichever way the dialog closed.
    if (view) view->setFocus();
    if (answer != plat::Answer::Ok) return false;
    LinkDataFromFields(fields, data);
    if (view) view->post(DOC_EVENT_DOC_CHANGED, 0);
    return true;
}

std::string LinkFileForDocument(const std::string &file, const std::string &documentPath) {
    if (file.empty() || file[0] != '/' || documentPath.empty() || documentPath[0] != '/') return file;
    std::vector<std::string> from = Segments(documentPath);
    if (!from.empty()) from.pop_back();  // the document's own name
    const std::vector<std::string> to = Segments(file);
    size_t common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
    std::string out;
    for (size_t i = common; i < from.size(); ++i) out += "../";
    for (size_t i = common; i < to.size(); ++i) out += to[i] + (i + 1 < to.size() ? "/" : "");
    return out;
}

}  // namespace tavro

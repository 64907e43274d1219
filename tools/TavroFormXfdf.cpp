#include "TavroFormXfdf.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "forms/CFormModel.h"
#include "forms/WriterFormServices.h"
#include "forms/xfdf/XfdfData.h"
#include "platform/base/Utf16.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {

// The document opened for an incremental update with the editors over it.
struct XfdfSession {
    explicit XfdfSession(const char *path) {
        struct stat st;
        if (stat(path, &st) != 0) return;
        writer = std::make_unique<XTavroIncrementalWriter>(int32_t(std::min<off_t>(st.st_size, INT32_MAX)));
        if (writer->AttachDocument(new EngineDocument(DynString::fromCStr(path), nullptr, nullptr, nullptr)) != xwOk)
            return;
        doc = writer->getDocument();
        if (!doc || !doc->isOk()) return;
        update = std::make_unique<CDocUpdateEditor>(nullptr);
        update->AttachWriter(writer.get(), 0);
        editor.Attach(doc, update.get());
        formEditor = std::make_unique<WriterUpdateEditor>(writer.get());
        annots = std::make_unique<WriterAnnotService>(doc, writer.get());
        form = std::make_unique<CFormModel>(annots.get());
        hasForm = form->Load(doc, formEditor.get()) > 0;
        ok = true;
    }
    ~XfdfSession() {
        editor.Detach();
        form.reset();
        if (update) update->DetachWriter();
    }

    bool ok = false;
    bool hasForm = false;
    EngineDocument *doc = nullptr;
    std::unique_ptr<XTavroIncrementalWriter> writer;
    std::unique_ptr<CDocUpdateEditor> update;
    PageAnnotEditor editor;
    std::unique_ptr<WriterUpdateEditor> formEditor;
    std::unique_ptr<WriterAnnotService> annots;
    std::unique_ptr<CFormModel> form;
};

std::u16string FileName(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return plat::Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

// A file identifier as upper-case hexadecimal, empty without one.
std::u16string HexId(const DynString *id) {
    std::string hex;
    char byte[3];
    for (int i = 0; id && i < id->getLength(); ++i) {
        std::snprintf(byte, sizeof byte, "%02X", unsigned(static_cast<unsigned char>(id->getChar(i))));
        hex += byte;
    }
    return plat::Utf8ToUtf16(hex);
}

int Export(const char *in, const char *out, bool annotations, bool fields) {
    XfdfSession s(in);
    if (!s.ok) return std::fprintf(stderr, "cannot open %s\n", in), 1;
    CXfdfData data;
    data.Assign(FileName(in), HexId(s.doc->getFileId1()), HexId(s.doc->getFileId2()));
    int count = 0;
    if (annotations) count += data.CollectAnnotations(s.editor, s.doc->getPageCount());
    if (fields && s.hasForm) count += data.CollectFields(*s.form, nullptr, 0);
    if (!data.Save(plat::Utf8ToUtf16(out), annotations, fields))
        return std::fprintf(stderr, "cannot write %s\n", out), 1;
    std::printf("%d\n", count);
    return 0;
}

int Import(const char *in, const char *out, const char *xfdfPath) {
    XfdfSession s(in);
    if (!s.ok) return std::fprintf(stderr, "cannot open %s\n", in), 1;
    CXfdfData data;
    if (data.Load(plat::Utf8ToUtf16(xfdfPath)) <= 0) return std::fprintf(stderr, "no XFDF data in %s\n", xfdfPath), 1;
    const int annotations = data.ImportAnnotations(s.editor);
    const int fields = s.hasForm ? data.ApplyFields(*s.form) : 0;
    if (s.update->Save(out, false) <= 0) return std::fprintf(stderr, "cannot save %s\n", out), 1;
    std::printf("%d %d\n", annotations, fields);
    return 0;
}

}  // namespace

int RunFormXfdfTool(int argc, char **argv) {
    if (argc >= 4 && std::strcmp(argv[2], "--export-xfdf") == 0) {
        bool annotations = false, fields = false;
        for (int i = 4; i < argc; ++i) {
            if (std::strcmp(argv[i], "--annots") == 0)
                annotations = true;
            else if (std::strcmp(argv[i], "--fields") == 0)
                fields = true;
            else
                return -1;
        }
        if (!annotations && !fields) annotations = fields = true;
        return Export(argv[1], argv[3], annotations, fields);
    }
    if (argc == 6 && std::strcmp(argv[2], "-o") == 0 && std::strcmp(argv[4], "--import-xfdf") == 0)
        return Import(argv[1], argv[3], argv[5]);
    return -1;
}

}  // namespace tavro

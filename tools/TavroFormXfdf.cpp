#include "TavroFormXfdf.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "FormToolSession.h"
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
    FormToolSession s(in);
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
    FormToolSession s(in);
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

#include "annotations/stamps/ImageConverter.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "annotations/stamps/ImageFileObject.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

namespace {

constexpr double kPointsPerInch = 72;
// Resolutions outside this range are taken as unstated (damaged headers
// would make pages of a hair's width or of kilometres).
constexpr double kMinDpi = 10, kMaxDpi = 10000;
// The largest page side a PDF reader takes.
constexpr double kMaxPageSide = 14400;

double PageSide(int pixels, double dpi) {
    if (!(dpi >= kMinDpi && dpi <= kMaxDpi)) dpi = kPointsPerInch;
    return std::fmin(kMaxPageSide, pixels * kPointsPerInch / dpi);
}

}  // namespace

int RunImageConverter(const char *image, const char *output) {
    if (!image || !output) return 0;
    // The session's own temporary files go to this instance's folder.
    CPageEditSession session(std::make_unique<CDocUpdateEditor>(nullptr));
    if (!session.OpenBlankDocument(0)) return 0;
    CDocUpdateEditor *editor = session.getEditor();
    XTavroWriter *writer = session.getWriter();
    tavro::ImageFileInfo info;
    const int32_t imageNum = tavro::WriteImageFileObject(editor, writer, image, &info);
    if (!imageNum) return 0;
    const double w = PageSide(info.width, info.dpiX), h = PageSide(info.height, info.dpiY);
    if (!session.SetFirstPageBoxes(0, 0, w, h)) return 0;
    EngineDocument *doc = session.getDocument();
    const ObjRef *pageRef = doc->getCatalog()->getPageRef(1);
    XPDObj *page = pageRef ? writer->EditObject(pageRef->num, pageRef->gen) : nullptr;
    if (!page || !page->value.isDict()) return 0;
    std::string content = "q ";
    char number[64];
    snprintf(number, sizeof number, "%.4f 0 0 %.4f 0 0 cm /Im0 Do Q\n", w, h);
    content += number;
    std::unique_ptr<CEncoder> chain = editor->NewStreamEncoder(PDFValue(), true);
    if (!chain) return 0;
    if (chain->Put(reinterpret_cast<const uint8_t *>(content.data()), int(content.size())) != int(content.size())) {
        AbortStreamEncoder(std::move(chain));
        return 0;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return 0;
    XPDObj *contents = writer->NewObject();
    PDFValue v, link, resources, xobjects, imageRef;
    contents->SetValue(*v.initStream(stream));
    page->value.getDict()->set("Contents", *link.initXPDObj(contents));
    resources.initDict(doc->getXRef());
    xobjects.initDict(doc->getXRef());
    xobjects.getDict()->set("Im0", *doc->getXRef()->makeRef(imageNum, -1, &imageRef));
    resources.getDict()->set("XObject", xobjects);
    page->value.getDict()->set("Resources", resources);
    return session.Save(output) == 1 ? 1 : 0;
}

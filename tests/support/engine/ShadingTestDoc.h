#pragma once
// One-page documents around a shading, for the tests of the interpreter's
// shading and pattern fills and of the raster device's (header only: users
// link the engine).
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxResourceScope.h"
#include "content/GfxShading.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/RecordingOutputDev.h"

namespace tavro::test {

struct Piece {
    ColorValue color;
    std::vector<double> x, y;
    int subpaths = 0;
    double xMin() const { return *std::min_element(x.begin(), x.end()); }
    double xMax() const { return *std::max_element(x.begin(), x.end()); }
};

// Keeps every filled piece with its colour and path; answers the
// visibility tests and, when native is set, the shading fills itself.
class PieceDev : public RecordingOutputDev {
public:
    std::vector<Piece> pieces;
    bool visible = true;
    // Set: only boxes meeting the page's 200 x 100 default user space are
    // visible (the tests' pages keep user space there).
    bool cull = false;
    bool native = false;
    bool nonText = true;
    std::vector<std::string> nativeFills;
    // Set: whole tiling lattices go to fillTilingPattern, which keeps its
    // index range and steps here.
    bool tiles = false;
    int lattice[4] = {};
    double steps[2] = {};

    void fillPath(GfxDrawState *s) override {
        Piece p;
        p.color = s->fillColor;
        GfxPathData *path = s->getPath();
        for (int i = 0; i < path->getLength(); ++i) {
            p.x.push_back(path->getX(i));
            p.y.push_back(path->getY(i));
            p.subpaths += (path->getFlags(i) & pathFirst) != 0;
        }
        pieces.push_back(p);
        RecordingOutputDev::fillPath(s);
    }
    bool isObjectVisible(double x0, double y0, double x1, double y1, int, const double *, GfxDrawState *,
                         const ObjRef *) override {
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        if (cull) return x1 >= 0 && x0 <= 200 && y1 >= 0 && y0 <= 100;
        return visible;
    }
    bool handlesShadings() override { return native; }
    bool needsNonText() override { return nonText; }
    bool handlesTilingPatterns() override { return tiles; }
    void fillTilingPattern(GfxDrawState *, ContentInterpreter *, PDFValue *, int, GfxResourceScope *, const double *,
                           const double *, int x0, int y0, int x1, int y1, double xStep, double yStep) override {
        calls.push_back("fillTilingPattern");
        const int l[4] = {x0, y0, x1, y1};
        std::copy(l, l + 4, lattice);
        steps[0] = xStep;
        steps[1] = yStep;
    }
    void clipToStrokedPath(GfxDrawState *) override { calls.push_back("clipToStrokedPath"); }
    void maskFromImageMask(GfxDrawState *, PDFValue *, int, int, bool, bool) override {
        calls.push_back("maskFromImageMask");
    }
    bool fillAxialShading(GfxDrawState *, GfxShading *) override { return nativeFill("axial"); }
    bool fillRadialShading(GfxDrawState *, GfxShading *) override { return nativeFill("radial"); }
    bool fillFunctionShading(GfxDrawState *, GfxShading *) override { return nativeFill("function"); }
    bool fillGouraudShading(GfxDrawState *, GfxShading *) override { return nativeFill("gouraud"); }
    bool fillPatchMeshShading(GfxDrawState *, GfxShading *) override { return nativeFill("patch"); }

private:
    bool nativeFill(const char *name) {
        nativeFills.push_back(name);
        return true;
    }
};

struct ShadingPdfSpec {
    std::string content;
    // Page resources without the enclosing << >>, e.g. "/Shading << /S0 5 0 R >>".
    std::string resources;
    // Objects from number 5 on: a dictionary body, or stream entries and data.
    struct Object {
        std::string body;
        std::string data;
        bool stream = false;
    };
    std::vector<Object> objects;
    double width = 200, height = 100;
    // Catalog entries besides /Type and /Pages.
    std::string catalogExtra;

    // Adds an object and gives its number.
    int add(std::string body) {
        objects.push_back({std::move(body), "", false});
        return 4 + int(objects.size());
    }
    int addStream(std::string entries, std::string data) {
        objects.push_back({std::move(entries), std::move(data), true});
        return 4 + int(objects.size());
    }

    std::string build() const {
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
        b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(width) + " " + Num(height) +
                    "] /Contents 4 0 R /Resources << " + resources + " >> >>");
        b.addStream("", content);
        for (const Object &o : objects) {
            if (o.stream)
                b.addStream(o.body, o.data);
            else
                b.addObject(o.body);
        }
        b.setTrailer("Root", "1 0 R");
        return b.build();
    }

    static std::string Num(double v) {
        std::string s = std::to_string(v);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

// Bytes of a mesh stream, one value per byte.
inline std::string MeshBytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

// A page whose resources hold the shading /S0 as object 5 (a stream when
// data is given); further objects take the numbers from 6 on.
inline ShadingPdfSpec ShadingSpec(const std::string &entries, const std::string *data = nullptr) {
    ShadingPdfSpec spec;
    spec.resources = "/Shading << /S0 5 0 R >>";
    if (data)
        spec.addStream(entries, *data);
    else
        spec.add("<< " + entries + " >>");
    return spec;
}

// The page of spec (width x height points) opened, and an interpreter over
// it once begin names the device, for painting /S0 straight through the
// shading fills.
struct ShadingInterp {
    explicit ShadingInterp(const ShadingPdfSpec &spec) : box{0, 0, spec.width, spec.height} {
        doc = OpenPdfBytes(spec.build());
        scope = doc->getPage(1)->getProperties()->getResourceScope(doc->getXRef());
        shading = scope->findShading("S0");
    }
    void begin(OutputDev *dev, double dpi, AbortCheckFn abortCheck = nullptr, void *abortData = nullptr) {
        device = dev;
        interp = std::make_unique<ContentInterpreter>(doc.get(), dev, 1, scope.get(), box, nullptr, 0,
                                                      RecordMode::Direct, abortCheck, abortData, dpi, dpi);
    }
    // What sh does inside its state bracket: the shading's colour space
    // for filling, pattern painting around the fill.
    void paint() {
        if (!shading) return;
        GfxDrawState *state = interp->getState();
        GfxColorSpace *space = shading->getColorSpace();
        space->addRef();
        state->setFillColorSpace(space);
        device->fillColorSpaceChanged(state);
        device->setPatternPainting(true);
        interp->paintShadingByType(shading);
        device->setPatternPainting(false);
    }
    double box[4];
    OutputDev *device = nullptr;
    std::unique_ptr<EngineDocument> doc;
    tavro::ResourceScopePtr scope;  // the page's
    std::unique_ptr<ContentInterpreter> interp;
    GfxShading *shading = nullptr;  // the scope's
};

}  // namespace tavro::test

#pragma once
// One-page documents around a shading, for the tests of the interpreter's
// shading and pattern fills and of the raster device's (header only: users
// link the engine).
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
#include "support/DocumentTestUtil.h"
#include "support/PdfBuilder.h"

namespace tavro::test {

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
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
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
        interp = std::make_unique<ContentInterpreter>(doc.get(), dev, 1, scope, box, nullptr, 0, -1, abortCheck,
                                                      abortData, dpi, dpi);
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
    GfxResourceScope *scope = nullptr;  // the page's
    std::unique_ptr<ContentInterpreter> interp;
    GfxShading *shading = nullptr;  // the scope's
};

}  // namespace tavro::test

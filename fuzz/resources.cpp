// Arbitrary bytes opened as a document (with its optional content); every
// object is then parsed as each kind of pre-parsed resource (colour space,
// pattern, shading, XObject, extended graphics state, optional-content
// membership and resource dictionary), both by reference and as the direct
// value, and what was built is queried the way the output devices do.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DocumentBytes.h"
#include "QuietEngine.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxExtGState.h"
#include "content/GfxPattern.h"
#include "content/GfxResourceScope.h"
#include "content/GfxShading.h"
#include "content/GfxXObject.h"
#include "content/ImageColorLookup.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"

namespace {

void ExerciseSpace(GfxColorSpace *cs) {
    if (!cs) return;
    ColorValue c = {};
    cs->getDefaultColor(&c);
    FixedColorComp gray;
    RGBValue rgb;
    CMYKValue cmyk;
    for (int round = 0; round < 3; ++round) {
        cs->toGray(&c, &gray);
        cs->toRGB(&c, &rgb);
        cs->toCMYK(&c, &cmyk);
        for (int i = 0; i < kMaxColorComps; ++i) c.c[i] = round == 0 ? kColorCompOne : 300 * kColorCompOne;
    }
    double low[kMaxColorComps], range[kMaxColorComps];
    cs->getDefaultRanges(low, range, 255);
    for (int bits : {1, 8, 16}) {
        ImageColorLookup lookup(bits, nullptr, tavro::ColorSpacePtr::share(cs));
        if (!lookup.isOk()) continue;
        uint8_t px[kMaxColorComps];
        memset(px, lookup.getMaxPixel(), sizeof px);
        lookup.getRGB(px, &rgb);
        lookup.getGray(px, &gray);
    }
    cs->clone();
}

void ExerciseShading(GfxShading *s) {
    if (!s) return;
    ColorValue c;
    switch (s->getType()) {
        case 1: static_cast<GfxFunctionShading *>(s)->getColor(0.5, 0.5, &c); break;
        case 2: static_cast<GfxAxialShading *>(s)->getColor(0.5, &c); break;
        case 3: static_cast<GfxRadialShading *>(s)->getColor(0.5, &c); break;
        case 4:
        case 5: {
            auto *g = static_cast<GfxGouraudTriangleShading *>(s);
            double x, y;
            ColorValue c1, c2;
            for (int i = 0; i < g->getTriangleCount() && i < 64; ++i)
                g->getTriangle(i, &x, &y, &c, &x, &y, &c1, &x, &y, &c2);
            break;
        }
        default: {
            auto *p = static_cast<GfxPatchMeshShading *>(s);
            if (p->getPatchCount() > 0 && s->getFunctionCount() > 0)
                p->getParameterizedColor(p->getPatch(0)->color[0][0].c[0] / 65536.0, &c);
            break;
        }
    }
    ExerciseSpace(s->getColorSpace());
    s->clone();
}

void ParseAll(const PDFValue *value, XRefTable *xref) {
    ExerciseSpace(GfxColorSpace::parse(value, xref, 0).get());
    ExerciseShading(GfxShading::parse(value, xref).get());
    if (tavro::PatternPtr p = GfxPattern::parse(value, xref)) p->clone();
    if (tavro::XObjectPtr held = GfxXObject::create(value, xref, nullptr)) {
        GfxXObject *x = held.get();
        if (x->getKind() == xobjImage) {
            auto *img = static_cast<GfxImageXObject *>(x);
            if (ImageColorLookup *lookup = img->getColorLookup()) {
                uint8_t px[kMaxColorComps] = {};
                RGBValue rgb;
                lookup->getRGB(px, &rgb);
            }
        } else if (x->getKind() == xobjForm) {
            // A form's box and matrix drive a state as the interpreter would.
            auto *form = static_cast<GfxFormXObject *>(x);
            GfxDrawState state(form->getBBox(), 90, true, xref, 72, 72);
            const double *m = form->getMatrix();
            state.concatCTM(m[0], m[1], m[2], m[3], m[4], m[5]);
            state.clipToRect(form->getBBox()[0], form->getBBox()[1], form->getBBox()[2], form->getBBox()[3]);
            double box[4];
            state.getUserClipBox(box, box + 1, box + 2, box + 3);
        }
        x->clone();
    }
    GfxExtGState::parse(value, xref);
    if (OptContentConfig *config = xref->getOptContentConfig()) {
        if (OptContentMembership *m = config->getMembership(value)) {
            m->isVisible();
            m->release();
        }
    }
    tavro::ScopedValue resolved;
    value->resolve(xref, &resolved);
    if (resolved->isDict()) {
        auto *scope = new GfxResourceScope(xref, resolved->getDict(), nullptr, nullptr);
        scope->release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    tavro::fuzz::QuietEngineErrors();
    std::unique_ptr<EngineDocument> doc(tavro::fuzz::OpenDocumentBytes(data, size));
    if (!doc->isOk()) return 0;
    XRefTable *xref = doc->getXRef();
    if (OptContentConfig *config = doc->getOptContentConfig()) {
        config->applyUsage("Print");
        const tavro::DynStringPtr bits(config->saveStates());
        config->restoreStates(bits.get());
    }
    const int32_t last = xref->getLastObjNum();
    for (int32_t i = 1; i <= last && i < 2000; ++i) {
        const XRefEntry *e = xref->getEntry(i);
        if (!e) continue;
        PDFValue ref;
        ref.initRef(i, e->type == xrefCompressed ? 0 : e->gen);
        ParseAll(&ref, xref);
        tavro::ScopedValue direct;
        ref.resolve(xref, &direct);
        ParseAll(&direct.get(), xref);
    }
    return 0;
}

#pragma once
// An output device that records the name of every call it gets, in order,
// for tests of the interpreter and the page display. Header only: the
// engine's tests include it, the support library does not link the engine.
#include <cstdio>
#include <string>
#include <vector>

#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "device/OutputDev.h"

namespace tavro::test {

class RecordingOutputDev : public OutputDev {
public:
    explicit RecordingOutputDev(bool topDownA = true) : topDown(topDownA) {}

    std::vector<std::string> calls;
    // The matrix of the last setDefaultMatrix.
    double lastDefault[6] = {};
    bool acceptSlice = true;
    bool trace = false;
    std::vector<std::string> traced;

    // The calls joined with spaces.
    std::string joined() const {
        std::string s;
        for (const std::string &c : calls) {
            if (!s.empty()) s += ' ';
            s += c;
        }
        return s;
    }
    int count(const std::string &name) const {
        int n = 0;
        for (const std::string &c : calls) n += c == name;
        return n;
    }
    const double *getDefaultMatrix() const { return defaultMatrix; }

    bool isTopDown() override { return topDown; }
    bool wantsGlyphCalls() override { return true; }
    bool interpretsType3Glyphs() override { return true; }
    void setDefaultMatrix(const double *m) override {
        add("setDefaultMatrix");
        for (int i = 0; i < 6; ++i) lastDefault[i] = m[i];
        OutputDev::setDefaultMatrix(m);
    }
    bool acceptPageSlice(DocPage *, double, double, int, bool, bool, int, int, int, int, bool, AbortCheckFn,
                         void *) override {
        add("acceptPageSlice");
        return acceptSlice;
    }
    void beginPage(int n, GfxDrawState *) override { add("beginPage " + std::to_string(n)); }
    void finishPage() override { add("finishPage"); }
    void flushDrawing() override { add("flushDrawing"); }
    void pushState(GfxDrawState *) override { add("pushState"); }
    void popState(GfxDrawState *) override { add("popState"); }
    void allStateChanged(GfxDrawState *state) override {
        add("allStateChanged");
        OutputDev::allStateChanged(state);
    }
    void matrixChanged(GfxDrawState *, double a, double b, double c, double d, double e, double f) override {
        add("matrixChanged " + num(a) + "," + num(b) + "," + num(c) + "," + num(d) + "," + num(e) + "," + num(f));
    }
    void lineDashChanged(GfxDrawState *) override { add("lineDashChanged"); }
    void flatnessChanged(GfxDrawState *s) override { add("flatnessChanged " + std::to_string(s->flatness)); }
    void lineJoinChanged(GfxDrawState *s) override { add("lineJoinChanged " + std::to_string(s->lineJoin)); }
    void lineCapChanged(GfxDrawState *s) override { add("lineCapChanged " + std::to_string(s->lineCap)); }
    void miterLimitChanged(GfxDrawState *s) override { add("miterLimitChanged " + num(s->miterLimit)); }
    void lineWidthChanged(GfxDrawState *s) override { add("lineWidthChanged " + num(s->lineWidth)); }
    void strokeAdjustChanged(GfxDrawState *) override { add("strokeAdjustChanged"); }
    void fillColorSpaceChanged(GfxDrawState *) override { add("fillColorSpaceChanged"); }
    void strokeColorSpaceChanged(GfxDrawState *) override { add("strokeColorSpaceChanged"); }
    void fillColorChanged(GfxDrawState *s) override { add("fillColorChanged " + std::to_string(s->fillColor.c[0])); }
    void strokeColorChanged(GfxDrawState *s) override {
        add("strokeColorChanged " + std::to_string(s->strokeColor.c[0]));
    }
    void blendModeChanged(GfxDrawState *) override { add("blendModeChanged"); }
    void fillOpacityChanged(GfxDrawState *) override { add("fillOpacityChanged"); }
    void strokeOpacityChanged(GfxDrawState *) override { add("strokeOpacityChanged"); }
    void fillOverprintChanged(GfxDrawState *) override { add("fillOverprintChanged"); }
    void strokeOverprintChanged(GfxDrawState *) override { add("strokeOverprintChanged"); }
    void overprintModeChanged(GfxDrawState *) override { add("overprintModeChanged"); }
    void transferChanged(GfxDrawState *) override { add("transferChanged"); }
    void fontChanged(GfxDrawState *) override { add("fontChanged"); }
    void strokePath(GfxDrawState *s) override { add("strokePath" + points(s)); }
    void fillPath(GfxDrawState *s) override { add("fillPath" + points(s)); }
    void fillPathEvenOdd(GfxDrawState *s) override { add("fillPathEvenOdd" + points(s)); }
    void clipToPath(GfxDrawState *s) override { add("clipToPath" + points(s)); }
    void clipToPathEvenOdd(GfxDrawState *s) override { add("clipToPathEvenOdd" + points(s)); }
    void paintImage(GfxDrawState *state, PDFValue *str, int w, int h, ImageColorLookup *colors, const int32_t *mask,
                    bool inlineImage) override {
        add("paintImage " + std::to_string(w) + "x" + std::to_string(h));
        OutputDev::paintImage(state, str, w, h, colors, mask, inlineImage);
    }
    void paintImageMask(GfxDrawState *state, PDFValue *str, int w, int h, bool invert, bool inlineImage) override {
        add("paintImageMask " + std::to_string(w) + "x" + std::to_string(h));
        OutputDev::paintImageMask(state, str, w, h, invert, inlineImage);
    }
    void beginReplacementText(GfxDrawState *, const uint32_t *text, int count) override {
        std::string t;
        for (int i = 0; i < count; ++i) t += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
        add("beginReplacementText " + t);
    }
    void endReplacementText(GfxDrawState *) override { add("endReplacementText"); }
    void beginFormXObject(GfxDrawState *, PDFValue *, const double *m, const double *, bool outside) override {
        add("beginFormXObject " + num(m[0]) + "," + num(m[1]) + "," + num(m[2]) + "," + num(m[3]) + "," + num(m[4]) +
            "," + num(m[5]) + (outside ? " outside" : ""));
    }
    void endFormXObject(GfxDrawState *, PDFValue *, bool) override { add("endFormXObject"); }
    void beginGroup(GfxDrawState *, const double *, GfxColorSpace *, bool, bool, bool softMask) override {
        add(softMask ? "beginGroup softMask" : "beginGroup");
    }
    void endGroup(GfxDrawState *) override { add("endGroup"); }
    void compositeGroup(GfxDrawState *, const double *) override { add("compositeGroup"); }
    void applySoftMask(GfxDrawState *, const double *, bool, Function *, const int32_t *) override {
        add("applySoftMask");
    }
    void removeSoftMask(GfxDrawState *) override { add("removeSoftMask"); }
    void glyphWidthSet(GfxDrawState *, double wx, double wy) override {
        add("glyphWidthSet " + num(wx) + "," + num(wy));
    }
    void glyphBoxSet(GfxDrawState *, double wx, double, double llx, double, double, double ury) override {
        add("glyphBoxSet " + num(wx) + "," + num(llx) + "," + num(ury));
    }
    void paintPostScriptXObject(PDFValue *, PDFValue *) override { add("paintPostScriptXObject"); }
    void paintMaskedImage(GfxDrawState *, PDFValue *, int w, int h, ImageColorLookup *, PDFValue *, int, int,
                          bool) override {
        add("paintMaskedImage " + std::to_string(w) + "x" + std::to_string(h));
    }
    void paintSoftMaskedImage(GfxDrawState *, PDFValue *, int w, int h, ImageColorLookup *, PDFValue *, int, int,
                              ImageColorLookup *, const double *) override {
        add("paintSoftMaskedImage " + std::to_string(w) + "x" + std::to_string(h));
    }
    bool wantsOperatorTrace() override { return trace; }
    int traceOperator(GfxDrawState *, const char *op, PDFValue *, int count, bool visible) override {
        traced.push_back(std::string(op) + "/" + std::to_string(count) + (visible ? "" : " hidden"));
        return 1;
    }

    // The state-change calls allStateChanged makes, in order.
    static std::vector<std::string> allStateNames() {
        return {"lineDashChanged",      "flatnessChanged 1",       "lineJoinChanged 0",    "lineCapChanged 0",
                "miterLimitChanged 10", "lineWidthChanged 1",      "strokeAdjustChanged",  "fillColorSpaceChanged",
                "fillColorChanged 0",   "strokeColorSpaceChanged", "strokeColorChanged 0", "blendModeChanged",
                "fillOpacityChanged",   "strokeOpacityChanged",    "fillOverprintChanged", "strokeOverprintChanged",
                "overprintModeChanged", "transferChanged",         "fontChanged"};
    }

private:
    void add(const std::string &s) { calls.push_back(s); }
    static std::string num(double v) {
        char buf[32];
        snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    // " (x,y)..." of the current path in user space. A start point left
    // alone at the end of a longer path draws nothing and is not shown
    // (recorded paths drop it).
    static std::string points(GfxDrawState *s) {
        std::string r;
        GfxPathData *p = s->getPath();
        int n = p ? p->getLength() : 0;
        if (n > 1 && (p->getFlags(n - 1) & pathFirst)) --n;
        for (int i = 0; i < n; ++i) r += " " + num(p->getX(i)) + "," + num(p->getY(i));
        return r;
    }

    bool topDown;
};

}  // namespace tavro::test

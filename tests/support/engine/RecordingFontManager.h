#pragma once
// A font manager for appearance tests: it records what a build asks and
// "writes" each text as one line, measuring every unit as a fixed cell.
// Header only.
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/PDFValue.h"
#include "document/AnnotValues.h"
#include "document/CFontManager.h"

namespace tavro::test {

class RecordingFontManager : public CFontManager {
public:
    struct Write {
        std::u16string text;
        int flags = 0;
        bool measured = false;  // no output buffer
        double box[4] = {0, 0, 0, 0};
        double size = 0;  // the manager's size at the call
        int fontMode = 0;
        int fallback = 0;
    };

    double GetFontSize() const override { return size; }
    void SetFontSize(double s) override { size = s; }
    void SetTextColor(double red, double green, double blue) override {
        r = red;
        g = green;
        b = blue;
    }
    int GetFontMode() const override { return fontMode; }
    void SetFontMode(int mode) override { fontMode = mode; }
    int GetFontFallback() const override { return fallback; }
    void SetFontFallback(int on) override { fallback = on; }
    void SetLineSpacing(int percent) override { lineSpacing = percent < 100 ? 120 : percent; }
    int SelectFontByResourceName(const PDFDict *fonts, const char *name, bool reset) override {
        selected.push_back(name ? name : "");
        selectedFromDR = fonts != nullptr;
        if (reset) ++resets;
        return 0;
    }
    int SelectFontForEngineFont(GfxFont *) override {
        ++temporaryDrops;
        return -1;
    }
    int WriteTextAppearance(tavro::TextLayoutCall &call, DynString *out) override {
        Write w;
        w.text.assign(call.text, size_t(call.length));
        w.flags = call.flags;
        w.measured = out == nullptr;
        w.box[0] = call.x1, w.box[1] = call.y1, w.box[2] = call.x2, w.box[3] = call.y2;
        w.size = size;
        w.fontMode = fontMode;
        w.fallback = fallback;
        writes.push_back(w);
        call.usedWidth = cellWidth * call.length;
        call.usedHeight = cellHeight;
        call.sizeUsed = size;
        if (out) out->appendFormat("BT ({0:d} units) Tj ET\n", call.length);
        if (call.fontsUsed && call.fontsUsed->isDict()) {
            PDFValue font;
            font.initDict(nullptr);
            font.getDict()->set("BaseFont", tavro::NameValue("Helvetica"));
            call.fontsUsed->getDict()->set("F1", font);
        }
        return 1;
    }

    double cellWidth = 10, cellHeight = 10;
    double size = 0, r = 0, g = 0, b = 0;
    int fontMode = 0, fallback = 0, lineSpacing = 120, resets = 0, temporaryDrops = 0;
    bool selectedFromDR = false;
    std::vector<std::string> selected;
    std::vector<Write> writes;
};

}  // namespace tavro::test

#include "document/PageDestination.h"

#include <cstring>

#include "core/EngineError.h"
#include "core/PDFValue.h"

namespace {

constexpr int kMinFitHLength = 3;  // page, kind, one coordinate
constexpr int kMinFitRLength = 6;  // page, kind, four coordinates

void TooShort() { EmitEngineError(errSyntaxWarning, -1, "Annotation destination array is too short"); }
void BadPosition() { EmitEngineError(errSyntaxWarning, -1, "Bad annotation destination position"); }

}  // namespace

bool PageDestination::readCoord(const PDFValue *array, int i, double *value, int32_t *change) {
    tavro::ScopedValue v;
    array->arrayGetResolved(i, &v);
    if (v->isNumber()) {
        *value = v->getNum();
        *change = 1;
        return true;
    }
    if (v->isNull()) {
        *change = 0;
        return true;
    }
    return false;
}

PageDestination::PageDestination(const PDFValue *array) {
    const int n = array && array->isArray() ? array->arrayGetLength() : 0;
    if (n < 2) {
        TooShort();
        return;
    }
    {
        tavro::ScopedValue first;
        array->arrayGetRaw(0, &first);
        if (first->isInt()) {
            page = first->getInt() + 1;
        } else if (first->isReference()) {
            pageIsRef = 1;
            page = first->getRefNum();
            pageGen = first->getRefGen();
        } else {
            EmitEngineError(errSyntaxWarning, -1, "Bad annotation destination");
            return;
        }
    }
    tavro::ScopedValue kindName;
    array->arrayGetResolved(1, &kindName);
    const char *name = kindName->isName() ? kindName->getName() : "";
    if (!std::strcmp(name, "XYZ")) {
        kind = destXYZ;
        double *values[3] = {&left, &top, &zoom};
        int32_t *flags[3] = {&changeLeft, &changeTop, &changeZoom};
        for (int i = 0; i < 3; ++i) {
            if (2 + i >= n) {
                *flags[i] = 0;
            } else if (!readCoord(array, 2 + i, values[i], flags[i])) {
                BadPosition();
                return;
            }
        }
        ok = 1;
    } else if (!std::strcmp(name, "Fit") || !std::strcmp(name, "FitB")) {
        kind = name[3] ? destFitB : destFit;
        ok = 1;
    } else if (!std::strcmp(name, "FitH") || !std::strcmp(name, "FitBH") || !std::strcmp(name, "FitV") ||
               !std::strcmp(name, "FitBV")) {
        if (n < kMinFitHLength) {
            TooShort();
            return;
        }
        const bool boxed = name[3] == 'B';
        const bool vertical = name[std::strlen(name) - 1] == 'V';
        kind = vertical ? (boxed ? destFitBV : destFitV) : (boxed ? destFitBH : destFitH);
        if (!readCoord(array, 2, vertical ? &left : &top, vertical ? &changeLeft : &changeTop)) {
            BadPosition();
            kind = destFit;
        }
        ok = 1;
    } else if (!std::strcmp(name, "FitR")) {
        if (n < kMinFitRLength) {
            TooShort();
            return;
        }
        kind = destFitR;
        double *values[4] = {&left, &bottom, &right, &top};
        for (int i = 0; i < 4; ++i) {
            tavro::ScopedValue v;
            array->arrayGetResolved(2 + i, &v);
            if (v->isNumber()) {
                *values[i] = v->getNum();
            } else {
                BadPosition();
                kind = destFit;
            }
        }
        ok = 1;
    } else {
        EmitEngineError(errSyntaxWarning, -1, "Unknown annotation destination type");
    }
}

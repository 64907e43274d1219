// Stand-ins for the shading and pattern-painting operations
// while their own units are being written: the recorded operators already
// call them. Each is a weak definition, so the real one replaces it as soon
// as its unit is linked; remove this file once they all exist.
#include "content/ContentInterpreter.h"

#define TAVRO_STAND_IN __attribute__((weak))

TAVRO_STAND_IN void ContentInterpreter::paintShading(GfxShading *) {}
TAVRO_STAND_IN void ContentInterpreter::paintPatternFill(bool) {}
TAVRO_STAND_IN void ContentInterpreter::paintPatternStroke() {}
TAVRO_STAND_IN void ContentInterpreter::fillImageMaskWithPattern(PDFValue *, int, int, bool, bool) {}

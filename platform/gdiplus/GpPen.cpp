#include "gdiplus/GpPen.h"

namespace plat {

Status Pen::SetDashArray(const float *lengths, int count) {
    if (!lengths || count <= 0) return InvalidParameter;
    for (int i = 0; i < count; ++i)
        if (!(lengths[i] > 0)) return InvalidParameter;
    dashes.assign(lengths, lengths + count);
    dashStyle = DashStyleCustom;
    return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
    if (style == DashStyleCustom && dashes.empty()) return InvalidParameter;
    dashStyle = style;
    return Ok;
}

}  // namespace plat

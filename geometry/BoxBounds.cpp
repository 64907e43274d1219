#include "geometry/BoxBounds.h"

void tavro::MapBoxCorners(const double *m, const double *box, double *xMin, double *yMin, double *xMax, double *yMax) {
    for (int i = 0; i < 4; ++i) {
        const double ux = i & 1 ? box[2] : box[0], uy = i & 2 ? box[3] : box[1];
        const double dx = m[0] * ux + m[2] * uy + m[4], dy = m[1] * ux + m[3] * uy + m[5];
        if (i == 0 || dx < *xMin) *xMin = dx;
        if (i == 0 || dx > *xMax) *xMax = dx;
        if (i == 0 || dy < *yMin) *yMin = dy;
        if (i == 0 || dy > *yMax) *yMax = dy;
    }
}

void tavro::MapBoxCorners(const double *m, const double *box, double *out) {
    const double in[4] = {box[0], box[1], box[2], box[3]};
    MapBoxCorners(m, in, &out[0], &out[1], &out[2], &out[3]);
}

#include "geometry/BoxBounds.h"

#include <cmath>

void tavro::MapBoxCorners(const double *m, const double *box, double *xMin, double *yMin, double *xMax, double *yMax) {
    for (int i = 0; i < 4; ++i) {
        const double ux = i & 1 ? box[2] : box[0], uy = i & 2 ? box[3] : box[1];
        const double dx = m[0] * ux + m[2] * uy + m[4], dy = m[1] * ux + m[3] * uy + m[5];
        // fmin and fmax pass a NaN over in favour of the other value.
        *xMin = i == 0 ? dx : std::fmin(*xMin, dx);
        *xMax = i == 0 ? dx : std::fmax(*xMax, dx);
        *yMin = i == 0 ? dy : std::fmin(*yMin, dy);
        *yMax = i == 0 ? dy : std::fmax(*yMax, dy);
    }
}

void tavro::MapBoxCorners(const double *m, const double *box, double *out) {
    const double in[4] = {box[0], box[1], box[2], box[3]};
    MapBoxCorners(m, in, &out[0], &out[1], &out[2], &out[3]);
}

// Fuzzes the solid triangles of the shading fills: single triangles,
// triangle lists and circle bands with coordinates and matrices that may be
// huge, tiny, NaN or infinite, inside or across clip paths, with and
// without anti-aliasing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QuietEngine.h"
#include "RasterFuzzInput.h"
#include "core/EngineError.h"
#include "geometry/RasterVectorPath.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"

using tavro::fuzz::Input;

namespace {

// Null (device coordinates) or a matrix read from the input.
const double *MaybeMatrix(Input &in, double *m) {
    if (in.byte() & 1) return nullptr;
    in.matrix(m);
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    Input in{data, size};
    const int mode = in.small(4);
    const int w = 1 + in.small(64), h = 1 + in.small(64);
    RasterPixmap pixmap(w, h, 1, mode, in.byte() & 1, true);
    RasterCore r(&pixmap, in.byte() & 1, nullptr, nullptr, nullptr);
    const uint8_t paper[3] = {255, 255, 255};
    r.clear(paper);
    int ops = 0;
    while (in.more() && ++ops < 48) {
        double m[6];
        switch (in.small(5)) {
            case 0: {
                RasterVectorPath clip;
                clip.moveTo(in.coord(), in.coord());
                for (int i = 0; i < 3; ++i) clip.lineTo(in.coord(), in.coord());
                clip.close(0);
                r.clipToPath(&clip, in.byte() & 1);
                break;
            }
            case 1: {
                double p[6];
                for (double &v : p) v = in.coord();
                r.fillTriangle(p[0], p[1], p[2], p[3], p[4], p[5], MaybeMatrix(in, m));
                break;
            }
            case 2: {
                const int count = in.small(17);
                std::vector<double> p(static_cast<size_t>(6) * count);
                for (double &v : p) v = in.coord();
                r.fillTriangles(p.data(), count, MaybeMatrix(in, m));
                break;
            }
            case 3: {
                const int segments = 3 + in.small(198);
                std::vector<double> cosT(static_cast<size_t>(segments) + 1), sinT(cosT.size()),
                    work(static_cast<size_t>(12) * segments);
                for (int k = 0; k <= segments; ++k) {
                    cosT[static_cast<size_t>(k)] = std::cos(2 * M_PI * k / segments);
                    sinT[static_cast<size_t>(k)] = std::sin(2 * M_PI * k / segments);
                }
                const double xa = in.coord(), ya = in.coord(), ra = in.coord();
                const bool disc = in.byte() & 1;
                const double xb = disc ? xa : in.coord(), yb = disc ? ya : in.coord(), rb = disc ? 0 : in.coord();
                r.fillAnnulus(segments, work.data(), cosT.data(), sinT.data(), MaybeMatrix(in, m), xa, ya, ra, xb, yb,
                              rb);
                break;
            }
            default: r.setFillAlpha(in.small(5) / 4.0); break;
        }
    }
    return 0;
}

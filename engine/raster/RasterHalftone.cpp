#include "raster/RasterHalftone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Memory.h"

namespace {

// The screen's own generator, so a stochastic matrix is the same everywhere.
struct ScreenRandom {
    uint32_t state;
    explicit ScreenRandom(uint32_t seed) : state(seed) {}
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

int ClampByteRound(double v) {
    double r = std::floor(v + 0.5);
    if (!(r >= 0)) return 0;  // also NaN
    return r > 255 ? 255 : static_cast<int>(r);
}

}  // namespace

RasterHalftone::RasterHalftone(const RasterHalftoneParams *params) {
    static const RasterHalftoneParams defaults;
    const RasterHalftoneParams &p = params ? *params : defaults;
    int kind = p.kind;
    if (kind != RasterHalftoneParams::clustered && kind != RasterHalftoneParams::stochasticClustered)
        kind = RasterHalftoneParams::dispersed;

    size = 2;
    log2Size = 1;
    while (size < p.size && size < kMaxSize) {
        size <<= 1;
        ++log2Size;
    }
    if (kind == RasterHalftoneParams::stochasticClustered) {
        while (size < 2 * static_cast<long long>(p.dotRadius) && size < kMaxSize) {
            size <<= 1;
            ++log2Size;
        }
    }
    sizeMask = size - 1;
    matrix = static_cast<uint8_t *>(AllocArray(size * size, 1));
    memset(matrix, 0, static_cast<size_t>(size) * size);

    switch (kind) {
        case RasterHalftoneParams::clustered: buildClustered(); break;
        case RasterHalftoneParams::stochasticClustered: buildStochastic(std::max(p.dotRadius, 0)); break;
        default: buildDispersed(size / 2, size / 2, 1, size / 2, 1); break;
    }

    // Gamma and the black and white limits.
    int black = ClampByteRound(p.blackThreshold * 255.0);
    if (black < 1) black = 1;
    int white = ClampByteRound(p.whiteThreshold * 255.0);
    const int n = size * size;
    const bool identity = p.gamma == 1.0;
    for (int i = 0; i < n; ++i) {
        int t = identity ? matrix[i] : ClampByteRound(255.0 * std::pow(matrix[i] / 255.0, p.gamma));
        if (t < black)
            t = black;
        else if (t >= white)
            t = white;
        matrix[i] = static_cast<uint8_t>(t);
    }
    // The true extremes: a strict else-if scan would miss the largest value
    // when it came first.
    minValue = 255;
    maxValue = 0;
    for (int i = 0; i < n; ++i) {
        minValue = std::min(minValue, matrix[i]);
        maxValue = std::max(maxValue, matrix[i]);
    }
}

RasterHalftone::~RasterHalftone() { free(matrix); }

RasterHalftone::RasterHalftone(const RasterHalftone &other)
    : matrix(static_cast<uint8_t *>(AllocArray(other.size * other.size, 1))), size(other.size),
      sizeMask(other.sizeMask), log2Size(other.log2Size), minValue(other.minValue), maxValue(other.maxValue) {
    memcpy(matrix, other.matrix, static_cast<size_t>(size) * size);
}

// Ordered (Bayer) matrix by recursive quartering.
void RasterHalftone::buildDispersed(int i, int j, int value, int delta, int offset) {
    if (delta == 0) {
        matrix[(i << log2Size) + j] = static_cast<uint8_t>(1 + (254 * (value - 1)) / (size * size - 1));
        return;
    }
    const int d = delta / 2, o = 4 * offset;
    buildDispersed(i, j, value, d, o);
    buildDispersed((i + delta) % size, (j + delta) % size, value + offset, d, o);
    buildDispersed((i + delta) % size, j, value + 2 * offset, d, o);
    buildDispersed((i + 2 * delta) % size, (j + delta) % size, value + 3 * offset, d, o);
}

void RasterHalftone::buildClustered() {
    const int h = size / 2;
    const int cells = h * size;  // the left half, all rows
    std::vector<double> dist(static_cast<size_t>(cells));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < h; ++x) {
            double d;
            if (y < h) {
                d = x + y < h - 1 ? (x + 0.5) * (x + 0.5) + (y + 0.5) * (y + 0.5)
                                  : (x + 0.5 - h) * (x + 0.5 - h) + (y + 0.5 - h) * (y + 0.5 - h);
            } else {
                const int y2 = y - h;
                d = x < y2 ? (x + 0.5) * (x + 0.5) + (y2 + 0.5 - h) * (y2 + 0.5 - h)
                           : (x + 0.5 - h) * (x + 0.5 - h) + (y2 + 0.5) * (y2 + 0.5);
            }
            dist[static_cast<size_t>(y * h + x)] = d;
        }
    }
    // Picking the farthest remaining cell again and again (first in scan
    // order on ties) is a stable sort by distance, largest first.
    std::vector<int> order(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return dist[static_cast<size_t>(a)] > dist[static_cast<size_t>(b)]; });
    const int denom = size * size - 1;
    for (int k = 0; k < cells; ++k) {
        const int c = order[static_cast<size_t>(k)];
        const int y = c / h, x = c % h;
        matrix[(y << log2Size) + x] = static_cast<uint8_t>(1 + (508 * k) / denom);
        const int py = y >= h ? y - h : y + h;
        matrix[(py << log2Size) + x + h] = static_cast<uint8_t>(1 + (508 * k + 254) / denom);
    }
}

void RasterHalftone::buildStochastic(int r) {
    const int n = size, cells = n * n, mask = n - 1;
    ScreenRandom rnd(123);
    std::vector<int> list(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i) list[static_cast<size_t>(i)] = i;  // y outer, x inner
    for (int i = 0; i < cells; ++i) {
        const int j = i + static_cast<int>(static_cast<int64_t>(rnd.next()) * (cells - i) / 32768);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }

    // Dot shape: (a, b) with a * b <= r * r.
    const int rr = std::min(r, n);  // offsets beyond a full turn add nothing new
    std::vector<std::pair<int, int>> shape;
    for (int a = 0; a <= rr; ++a)
        for (int b = 0; b <= rr; ++b)
            if (static_cast<int64_t>(a) * b <= static_cast<int64_t>(r) * r) shape.emplace_back(a, b);

    std::vector<uint8_t> marked(static_cast<size_t>(cells), 0);
    std::vector<int> centres;
    centres.reserve(32);
    for (int c : list) {
        if (marked[static_cast<size_t>(c)]) continue;
        centres.push_back(c);
        const int cx = c & mask, cy = c >> log2Size;
        for (const auto &[a, b] : shape) {
            const int ys[2] = {(cy + a) & mask, (cy - a) & mask};
            const int xs[2] = {(cx + b) & mask, (cx - b) & mask};
            for (int yi : ys)
                for (int xi : xs) marked[static_cast<size_t>((yi << log2Size) + xi)] = 1;
        }
    }

    // Nearest centre by squared toroidal distance; the first one wins ties.
    std::vector<int> owner(static_cast<size_t>(cells));
    std::vector<int> distance(static_cast<size_t>(cells));
    const int nc = static_cast<int>(centres.size());
    std::vector<int> ccx(static_cast<size_t>(nc)), ccy(static_cast<size_t>(nc));
    for (int k = 0; k < nc; ++k) {
        ccx[static_cast<size_t>(k)] = centres[static_cast<size_t>(k)] & mask;
        ccy[static_cast<size_t>(k)] = centres[static_cast<size_t>(k)] >> log2Size;
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int best = -1, bestD = 0;
            for (int k = 0; k < nc; ++k) {
                int dx = std::abs(x - ccx[static_cast<size_t>(k)]);
                int dy = std::abs(y - ccy[static_cast<size_t>(k)]);
                if (n - dx < dx) dx = n - dx;
                if (n - dy < dy) dy = n - dy;
                const int d = dx * dx + dy * dy;
                if (best < 0 || d < bestD) {
                    best = k;
                    bestD = d;
                }
            }
            owner[static_cast<size_t>(y * n + x)] = best;
            distance[static_cast<size_t>(y * n + x)] = bestD;
        }
    }

    // Per centre: its cells in scan order, nearest first; the nearest gets
    // 255. A lone cell (dot radius 0) also gets 255 instead of dividing by 0.
    std::vector<std::vector<int>> members(static_cast<size_t>(nc));
    for (int i = 0; i < cells; ++i) members[static_cast<size_t>(owner[static_cast<size_t>(i)])].push_back(i);
    for (auto &m : members) {
        std::stable_sort(m.begin(), m.end(), [&](int a, int b) {
            return distance[static_cast<size_t>(a)] < distance[static_cast<size_t>(b)];
        });
        const int count = static_cast<int>(m.size());
        for (int v = 0; v < count; ++v)
            matrix[m[static_cast<size_t>(v)]] = static_cast<uint8_t>(count > 1 ? 255 - (v * 254) / (count - 1) : 255);
    }
}

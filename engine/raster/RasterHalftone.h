#pragma once
// Threshold matrices with which 1-bit output turns gray into black or white.
#include <cstdint>
#include <memory>

struct RasterHalftoneParams {
    enum : int { dispersed = 0, clustered = 1, stochasticClustered = 2 };
    int kind = dispersed;
    int size = 2;
    int dotRadius = 2;
    double gamma = 1.0;
    double blackThreshold = 0.0;
    double whiteThreshold = 1.0;
};

class RasterHalftone {
public:
    // Largest matrix side built; larger requests are held to it so that a
    // configuration value cannot make the build run away.
    static constexpr int kMaxSize = 256;

    // Null params select the built-in default (2 x 2 dispersed dot).
    explicit RasterHalftone(const RasterHalftoneParams *params);
    ~RasterHalftone();
    // A copy has a matrix of its own.
    RasterHalftone(const RasterHalftone &other);
    RasterHalftone &operator=(const RasterHalftone &) = delete;

    std::unique_ptr<RasterHalftone> copy() const { return std::make_unique<RasterHalftone>(*this); }

    // Threshold of device pixel (x, y); a gray at or above it is white.
    uint8_t threshold(int x, int y) const { return matrix[((y & sizeMask) << log2Size) + (x & sizeMask)]; }

    uint8_t *matrix;
    int size;
    int sizeMask;
    int log2Size;
    uint8_t minValue;
    uint8_t maxValue;

private:
    void buildDispersed(int i, int j, int value, int delta, int offset);
    void buildClustered();
    void buildStochastic(int radius);
};

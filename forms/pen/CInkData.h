#pragma once
// The pen's drawing: strokes of points in ink units (0.01 mm) from the pen
// window's client origin, each with the pen's pressure, and CInkData, the
// strokes kept serialised in memory while the window shows them again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavro {

// Ink units per inch: 0.01 mm.
constexpr int kInkUnitsPerInch = 2540;
// Pressure of input without any (the mouse): the pen's full width.
constexpr float kNoPressure = -1;

struct InkPoint {
    int32_t x = 0, y = 0;          // ink units
    float pressure = kNoPressure;  // 0..1
};

using InkStroke = std::vector<InkPoint>;
using InkStrokes = std::vector<InkStroke>;

inline int32_t PixelsToInk(double pixels, int dpi) { return int32_t(pixels * kInkUnitsPerInch / (dpi > 0 ? dpi : 96)); }
inline double InkToPixels(double ink, int dpi) { return ink * (dpi > 0 ? dpi : 96) / kInkUnitsPerInch; }

}  // namespace tavro

class CInkData {
public:
    CInkData() = default;
    virtual ~CInkData() = default;
    CInkData(const CInkData &) = delete;
    CInkData &operator=(const CInkData &) = delete;

    // The old block goes; with bytes, a copy of them of that size.
    void SetData(const uint8_t *bytes, uint32_t size);
    const uint8_t *GetData() const { return m_data.get(); }
    uint32_t GetSize() const { return m_size; }

private:
    uint32_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_data;
};

namespace tavro {

// The strokes serialised into the buffer; false (the buffer emptied) when
// there is no stroke.
bool SaveInkStrokes(const InkStrokes &strokes, CInkData *data);
// The strokes of a buffer SaveInkStrokes wrote; false for any other bytes.
bool LoadInkStrokes(const CInkData &data, InkStrokes *strokes);

}  // namespace tavro

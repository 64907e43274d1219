#pragma once
// Outlines of straight and cubic segments in page units (y upwards), and
// lists of them that describe an area.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TBox.h"
#include "geometry/PlaneGeometry.h"

// Point kinds (flag bits 0-2) and flag bits.
enum : uint16_t {
    PK_MOVE = 1,
    PK_LINE = 2,
    PK_CURVE = 3,
    PK_CTRL1 = 4,
    PK_CTRL2 = 5,
    PK_MASK = 0x07,
    PF_MARK = 0x08,   // split and crossing points
    PF_SPARE = 0x20,  // never set here; cleared where PF_VERTEX is set
    PF_VERTEX = 0x40,
};

// Position keys: pathIndex * kPathKeyStride + the index of the point that
// ends a segment.
constexpr int kPathKeyStride = 10000;

struct TPathPoint {
    double x = 0;
    double y = 0;
    uint16_t flags = 0;

    int kind() const { return flags & PK_MASK; }
    bool isControl() const { return kind() == PK_CTRL1 || kind() == PK_CTRL2; }
};

// A place on an outline: (point index as a double, parameter along the
// segment that ends there).
struct TPathPlace {
    double index = 0;
    double t = 0;
};

class TPath {
public:
    TPath();

    void Assign(const TPath &other);
    std::unique_ptr<TPath> Clone() const;

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // Appends a cubic from the last point (no-op on an empty path).
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void Close();
    void EnsureClosed();

    TBox ComputeBounds();
    void Reverse();
    void AppendRange(const TPath &src, int from, int to);
    int SplitAt(int key, double t);
    void MergeClosePoints(double tol);

    int TopPointIndex() const;
    void FindExtremes(TPathPlace &top, TPathPlace &left, TPathPlace &bottom, TPathPlace &right) const;
    void FindMidlineCrossings(double y, TPathPlace &left, TPathPlace &right) const;
    int IsClockwise() const;
    TFPoint PointAlong(double distance, int key, double t) const;
    double Length() const;
    // The simple loops of a path that crosses itself (empty when it does
    // not); the path is not changed.
    std::vector<std::unique_ptr<TPath>> SplitSelfCrossings() const;

    int count() const { return static_cast<int>(points.size()); }

    std::vector<TPathPoint> points;
    int closed = 0;
    TBox bounds;
    TBox ctrlBounds;

    // Index steps with the wrapping rules: a closed path of n points wraps
    // modulo n - 1 (its last point repeats the first), an open one modulo n.
    int nextIndex(int i) const;
    int prevIndex(int i) const;
    // Start index of the segment that ends at i (i - 1 or i - 3), or -1.
    int segmentStart(int i) const;
    // Index of the point that ends the segment starting at i, or -1.
    int segmentEndAfter(int i) const;
    // Length of the segment that ends at i (0 for other points).
    double segmentLength(int i, int curveDepth) const;

private:
    void append(double x, double y, uint16_t flags);
    TFPoint placeOnSegment(int end, double t) const;
};

class TPathList {
public:
    TPathList();

    void DeletePaths();
    void Assign(const TPathList &other);
    void InsertPath(std::unique_ptr<TPath> path, int index);
    std::unique_ptr<TPath> TakeFirst();
    void UpdateClosedFlag();
    TBox GetBounds();
    TBox UnionBounds();
    void Translate(double dx, double dy);
    TBox Transform(double m0, double m1, double m2, double m3);
    TBox AppendCopies(const TPathList &other);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void ClosePath();
    void AddRect(double x0, double y0, double x1, double y1);
    void ClearMarks();
    void Simplify(double tol);

    // Crossings and nesting (defined with the crossing graph).
    void SortByTop();
    std::vector<std::vector<int>> BuildNesting();

    // Polygon operations (defined with them). XorOverlaps combines crossing
    // paths by exclusive or (the overlap is left uncovered, as for text
    // quads); with OverlapRule::Union the overlap stays inside the area, as a
    // user's own lasso or path area needs.
    enum class OverlapRule { Xor, Union };
    int SplitSelfCrossings();
    int XorOverlaps(OverlapRule rule = OverlapRule::Xor);

    int count() const { return static_cast<int>(paths.size()); }
    TPath *path(int i) const { return paths[i].get(); }

    std::vector<std::unique_ptr<TPath>> paths;
    int allClosed = 0;
    TBox bounds;
    TBox ctrlBounds;

private:
    void uniteBoxes(const TPath &p, bool first);
};

// A box whose width and height are both 0 counts as empty: uniting a box
// into it replaces it.
void UniteBox(TBox &into, const TBox &box);

#pragma once
// The record of one crossing of outline A with outline B, the node of the
// crossing graph that the polygon operations trace.
#include <atomic>
#include <memory>
#include <vector>

#include "geometry/PlaneGeometry.h"

enum PolygonEdgeFlags {
    LBL_A_IN = 0x1,  // the A piece after the crossing lies inside B
    LBL_B_IN = 0x2,  // the B piece after it lies inside A
    LBL_A_OUT = 0x4,
    LBL_B_OUT = 0x8,
    VIS_A = 0x10,  // left along A while tracing
    VIS_B = 0x20,
    TOUCH_LEFT_A = 0x40,
    TOUCH_LEFT_B = 0x80,
};
// The label bits; a classified crossing carries A_IN|B_OUT or B_IN|A_OUT.
constexpr int kLabelBits = LBL_A_IN | LBL_B_IN | LBL_A_OUT | LBL_B_OUT;

// Ids only tell the records of one operation apart (twins share one), so
// their values carry no meaning; atomic so that two threads may run
// operations at once.
extern std::atomic<int> g_PolygonEdgeNextId;

struct PolygonEdge {
    int id;
    PolygonEdge *partner;  // the twin of a self-crossing, else this record
    TFPoint point;
    TFPoint dirA0, dirA1, dirB0, dirB1;  // backward and forward on A, then on B
    float keyFA, keyFB;                  // position key plus parameter
    int keyA, keyB;                      // pathIndex * 10000 + point index; -1 for a placeholder's other side
    double posA, tA, posB, tB;
    PolygonEdge *prevA = nullptr, *prevB = nullptr, *nextA = nullptr, *nextB = nullptr;
    int flags = 0;

    PolygonEdge(double posA, double tA, double posB, double tB);

    // Moves each direction point to length units from the crossing point.
    void NormalizeDirections(double length);

    // Ascending by key 1 keyFA, 2 keyFB, 3 keyA, 4 keyB: whether a comes
    // before b.
    static bool CompareByKey(const PolygonEdge *a, const PolygonEdge *b, int key);
};

// The crossing list of one operation owns its records; the records link to
// each other within it.
using PolygonEdgeList = std::vector<std::unique_ptr<PolygonEdge>>;

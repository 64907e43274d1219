#pragma once
// The graph whose nodes are the crossings of two sets of outlines, and the
// relations of whole paths (containment, nesting, orientation) that the
// polygon operations need.
#include <algorithm>
#include <vector>

#include "pageedit/PathList.h"
#include "pageedit/PolygonEdge.h"

// For each path of a list, the indices of the other paths that contain it,
// innermost container first; its size's parity is the path's depth parity.
using NestingLists = std::vector<std::vector<int>>;

PolygonEdgeList FindCrossings(TPathList &A, TPathList &B);
PolygonEdgeList FindSelfCrossings(TPathList &P, TPathList &Q);
void FilterCrossings(const TPathList &A, const TPathList &B, PolygonEdgeList &crossings, bool closedMode);
int InsertCrossings(TPathList &A, TPathList &B, PolygonEdgeList &crossings);
// 0 apart or undecided, 1 the outlines cross (mode bit 1), 2 P contains Q,
// 3 Q contains P (mode bits 2|4).
int PathRelation(const TPath &P, const TPath &Q, int mode);
void OrientByNesting(TPathList &list, const NestingLists &nesting);
int FindInnermostContainer(const TPath &path, const TPathList &L, const NestingLists &nestingL);

// Whether p lies strictly left of the line from a to b.
inline bool StrictlyLeft(TFPoint p, TFPoint a, TFPoint b) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0;
}

// Whether two boxes overlap or touch.
inline bool BoxesMeet(const TBox &a, const TBox &b) {
    return !(std::min(a.x1, b.x1) < std::max(a.x0, b.x0) || std::min(a.y1, b.y1) < std::max(a.y0, b.y0));
}

// A path's index within its list, from a position key.
inline int PathOfKey(int key) { return key / kPathKeyStride; }
inline int PointOfKey(int key) { return key % kPathKeyStride; }

// Stable ascending order of crossings by one of CompareByKey's keys.
void SortCrossings(std::vector<PolygonEdge *> &order, int key);
std::vector<PolygonEdge *> CrossingOrder(const PolygonEdgeList &crossings, int key);

#pragma once
// Polygon boolean operations on areas: self-crossing paths split into simple
// loops, overlapping paths of one area combined, and two areas united.
#include <memory>

#include "pageedit/CrossingGraph.h"

// Union of two areas, as a new list. A and B come back split at their
// crossings, reoriented and simplified, at their input scale and position.
std::unique_ptr<TPathList> UnionPathLists(TPathList &A, TPathList &B);

// Labels every crossing inside/outside; 1 when every record got a label.
int ClassifyCrossings(TPathList &A, TPathList &B, const NestingLists &nestingA, const NestingLists &nestingB,
                      PolygonEdgeList &crossings);

// Result modes of BuildResult.
enum ResultMode { RESULT_UNION = 1, RESULT_B_MINUS_A = 3, RESULT_A_MINUS_B = 4 };
std::unique_ptr<TPathList> BuildResult(TPathList &A, TPathList &B, PolygonEdgeList &crossings, int mode);

void MarkLoops(PolygonEdgeList &crossings);
std::vector<std::unique_ptr<TPath>> BuildLoops(const TPath &P, PolygonEdgeList &crossings);

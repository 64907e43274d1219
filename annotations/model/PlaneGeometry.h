#pragma once
// Plane geometry shared by the annotation models and path geometry: points,
// distances and angle differences in double precision, in whatever units the
// caller works in.

struct TFPoint {
    double x = 0;
    double y = 0;
};

// 0 when the points are equal, else the Euclidean distance.
double PointDistance(double x1, double y1, double x2, double y2);

// Brings the angle into (-pi, pi] in place.
void NormalizeAngle(double &angle);

// a - b brought into (-pi, pi].
double AngleDelta(double a, double b);

#pragma once
// Geometry of glyphs on a page in device space (y downwards): lengths along
// the nearer axis, whole-degree directions and "is this glyph on that line"
// tests with the tolerances the text layout works with.

enum TextAxis { kTextAxisOblique = -1, kTextAxisHorizontal = 0, kTextAxisVertical = 1 };

// |dx| or |dy| when the segment runs (almost) along an axis, else the
// Euclidean distance.
double NearAxisLength(double x0, double y0, double x1, double y1);

TextAxis AxisClass(double vx, double vy);

// Direction of a vector in whole degrees 0..359 (90 is down the page).
int DirectionAngle(double vx, double vy);

double DistanceToLine(double x0, double y0, double x1, double y1, double px, double py);

// Whether a glyph at p with advance pd lies on the line through ref with the
// given direction. mode 0 horizontal, 1 vertical, -1 the direction's class.
bool IsOnLine(int mode, double maxAngle, double refX, double refY, double dirX, double dirY, double px, double py,
              double pdx, double pdy, double tolerance);

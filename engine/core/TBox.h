#pragma once
// Axis-aligned rectangle of doubles and an angle kept in (-pi, pi].

struct TBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    TBox() = default;
    TBox(double ax0, double ay0, double ax1, double ay1) : x0(ax0), y0(ay0), x1(ax1), y1(ay1) {}

    // Grows to contain other (both taken as normalised).
    void Union(const TBox &other);
};

struct TAngle {
    double radians = 0;

    TAngle() = default;
    explicit TAngle(double a) : radians(Normalize(a)) {}

    static TAngle FromDegrees(int degrees);
    static TAngle FromVector(double dx, double dy);
    static double Normalize(double a);
};

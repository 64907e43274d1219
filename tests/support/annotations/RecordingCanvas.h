#pragma once
// An annotation canvas that records what is drawn on it, one line a shape:
// "rect l,t,r,b", "ellipse l,t,r,b", "line x1,y1-x2,y2", "polyline x,y x,y"
// and "polygon x,y x,y". Header only.
#include <string>
#include <vector>

#include "annotations/model/AnnotCanvas.h"

namespace tavro::test {

class RecordingCanvas : public tavro::AnnotCanvas {
public:
    void Rectangle(int l, int t, int r, int b) override { calls.push_back("rect " + Box(l, t, r, b)); }
    void Ellipse(int l, int t, int r, int b) override { calls.push_back("ellipse " + Box(l, t, r, b)); }
    void Line(int x1, int y1, int x2, int y2) override { calls.push_back("line " + Pt(x1, y1) + "-" + Pt(x2, y2)); }
    void Polyline(const std::vector<tavro::CanvasPoint> &points) override {
        calls.push_back("polyline" + List(points));
    }
    void Polygon(const std::vector<tavro::CanvasPoint> &points) override { calls.push_back("polygon" + List(points)); }

    std::vector<std::string> calls;

private:
    static std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string Box(int l, int t, int r, int b) { return Pt(l, t) + "," + Pt(r, b); }
    static std::string List(const std::vector<tavro::CanvasPoint> &points) {
        std::string s;
        for (const tavro::CanvasPoint &p : points) s += " " + Pt(p.x, p.y);
        return s;
    }
};

}  // namespace tavro::test

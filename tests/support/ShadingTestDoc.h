#pragma once
// One-page documents around a shading, for the tests of the interpreter's
// shading and pattern fills and of the raster device's (header only: users
// link the engine).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/PdfBuilder.h"

namespace tavro::test {

struct ShadingPdfSpec {
    std::string content;
    // Page resources without the enclosing << >>, e.g. "/Shading << /S0 5 0 R >>".
    std::string resources;
    // Objects from number 5 on: a dictionary body, or stream entries and data.
    struct Object {
        std::string body;
        std::string data;
        bool stream = false;
    };
    std::vector<Object> objects;
    double width = 200, height = 100;

    // Adds an object and gives its number.
    int add(std::string body) {
        objects.push_back({std::move(body), "", false});
        return 4 + int(objects.size());
    }
    int addStream(std::string entries, std::string data) {
        objects.push_back({std::move(entries), std::move(data), true});
        return 4 + int(objects.size());
    }

    std::string build() const {
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
        b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(width) + " " + Num(height) +
                    "] /Contents 4 0 R /Resources << " + resources + " >> >>");
        b.addStream("", content);
        for (const Object &o : objects) {
            if (o.stream)
                b.addStream(o.body, o.data);
            else
                b.addObject(o.body);
        }
        b.setTrailer("Root", "1 0 R");
        return b.build();
    }

    static std::string Num(double v) {
        std::string s = std::to_string(v);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

// Bytes of a mesh stream, one value per byte.
inline std::string MeshBytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

}  // namespace tavro::test

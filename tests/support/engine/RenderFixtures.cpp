#include "support/engine/RenderFixtures.h"

#include "support/PdfBuilder.h"

namespace tavro::test {

namespace {

struct VectorCase {
    const char *name;
    const char *content;
};

// Vector content over a 200 x 200 page.
const VectorCase kVectorCases[] = {
    {"fills", "1 0 0 rg 10 10 80 60 re f 0 0.5 1 rg 100 20 m 190 20 l 145 110 l h f "
              "0.3 g 150 150 m 150 177.6 127.6 200 100 200 c 72.4 200 50 177.6 50 150 c "
              "50 122.4 72.4 100 100 100 c 127.6 100 150 122.4 150 150 c f"},
    {"evenodd", "0 0 1 rg 20 20 m 180 20 l 180 180 l 20 180 l h 60 60 m 140 60 l 140 140 l 60 140 l h f* "
                "1 0 0 rg 100 30 m 130 170 l 20 80 l 180 80 l 70 170 l h f"},
    {"strokes", "0 0 0 RG 12 w 0 J 0 j 20 20 m 60 90 l 100 20 l S 1 J 1 j 110 20 m 140 90 l 180 20 l S "
                "2 J 2 j 0 0 1 RG 20 120 m 60 180 l 100 120 l S 0.5 w 0 J 1 0 0 RG 110 120 m 190 190 l S"},
    {"dashes", "0 0.5 0 RG 4 w [12 6] 0 d 20 20 m 180 20 l S [10 4 2 4] 3 d 20 50 m 180 100 l S "
               "1 J [0 10] 0 d 20 140 m 180 140 l S 8 w 0 J [20 10] 5 d 30 170 m 170 170 l 170 120 l S"},
    {"clips", "q 20 20 100 100 re W n 1 0 0 rg 0 0 200 200 re f Q "
              "q 100 100 m 180 100 l 140 190 l h W* n 0 0 1 rg 80 80 120 120 re f Q "
              "0 g 10 150 30 30 re f"},
    {"transforms", "q 0.8660 0.5 -0.5 0.8660 100 20 cm 1 0 0 rg 0 0 60 30 re f 0 0 1 RG 3 w 0 40 m 60 70 l S Q "
                   "q 2 0 0 0.5 10 150 cm 0 0.6 0 rg 0 0 40 60 re f Q"},
};

}  // namespace

std::string PageDocument(const std::string &content, int width, int height, const std::string &resources,
                         const std::vector<std::string> &extraObjects) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "] /Contents 4 0 R /Resources << " + resources + " >> >>");
    b.addStreamAt(4, 0, "", content);
    int num = 5;
    for (const std::string &body : extraObjects) {
        // "stream:<dict entries>\n<data>" makes a stream object.
        if (body.rfind("stream:", 0) == 0) {
            const size_t nl = body.find('\n');
            b.addStreamAt(num++, 0, body.substr(7, nl - 7), nl == std::string::npos ? "" : body.substr(nl + 1));
        } else {
            b.addObjectAt(num++, 0, body);
        }
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::vector<RenderFixture> VectorFixtures() {
    std::vector<RenderFixture> out;
    for (const VectorCase &p : kVectorCases) out.push_back({p.name, PageDocument(p.content, 200, 200)});

    // Transparency: constant alpha, blend modes, groups, soft masks.
    const std::string background = "0 0.6 0 rg 0 0 100 200 re f 1 1 0 rg 100 0 100 200 re f ";
    out.push_back({"alpha", PageDocument(background + "/A gs 1 0 0 rg 20 20 160 80 re f 0 0 1 RG 12 w 20 150 m "
                                                      "180 150 l S",
                                         200, 200, "/ExtGState << /A 5 0 R >>", {"<< /ca 0.5 /CA 0.3 >>"})});
    std::string blends = background;
    const char *modes[] = {"Multiply",   "Screen",    "Overlay",    "Darken",    "Lighten",
                           "ColorDodge", "ColorBurn", "HardLight",  "SoftLight", "Difference",
                           "Exclusion",  "Hue",       "Saturation", "Color",     "Luminosity"};
    std::string states;
    std::vector<std::string> blendObjects;
    for (int i = 0; i < 15; ++i) {
        const std::string n = std::to_string(i);
        states += "/B" + n + " " + std::to_string(5 + i) + " 0 R ";
        blendObjects.push_back(std::string("<< /BM /") + modes[i] + " >>");
        const int x = 10 + (i % 5) * 38, y = 10 + (i / 5) * 64;
        blends += "q /B" + n + " gs 0.8 0.2 0.5 rg " + std::to_string(x) + " " + std::to_string(y) + " 30 56 re f Q ";
    }
    out.push_back({"blend", PageDocument(blends, 200, 200, "/ExtGState << " + states + ">>", blendObjects)});

    // Two overlapping half-transparent disks in a group: isolated, not
    // isolated (over the background), knockout.
    const std::string disks = "/A gs 1 0 0 rg 60 60 m 60 87.6 37.6 110 10 110 c -17.6 110 -40 87.6 -40 60 c "
                              "-40 32.4 -17.6 10 10 10 c 37.6 10 60 32.4 60 60 c f "
                              "0 0 1 rg 90 60 m 90 87.6 67.6 110 40 110 c 12.4 110 -10 87.6 -10 60 c "
                              "-10 32.4 12.4 10 40 10 c 67.6 10 90 32.4 90 60 c f";
    const std::string form = "stream:/Type /XObject /Subtype /Form /BBox [-50 0 100 120] "
                             "/Resources << /ExtGState << /A 8 0 R >> >> /Group << /S /Transparency ";
    out.push_back({"groups", PageDocument(background + "q 1 0 0 1 50 0 cm /I Do Q q 1 0 0 1 50 70 cm /N Do Q "
                                                       "q 0.9 0 0 0.9 60 140 cm /K Do Q",
                                          200, 200, "/XObject << /I 5 0 R /N 6 0 R /K 7 0 R >>",
                                          {form + "/I true >>\n" + disks, form + "/I false >>\n" + disks,
                                           form + "/K true >>\n" + disks, "<< /ca 0.6 /BM /Multiply >>"})});

    // Soft masks from gray bands: luminosity, luminosity over a white
    // backdrop through an inverting transfer, and alpha.
    const std::string bands = "0 g 0 0 200 40 re f 0.25 g 0 40 200 40 re f 0.5 g 0 80 200 40 re f "
                              "0.75 g 0 120 200 40 re f 1 g 0 160 100 40 re f";
    const std::string maskForm = "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                                 "/Group << /S /Transparency /CS /DeviceGray >>\n";
    const std::string alphaBands = "/H gs 0 g 20 20 160 60 re f /Q gs 20 120 160 60 re f";
    const std::string alphaForm = "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                                  "/Resources << /ExtGState << /H 10 0 R /Q 11 0 R >> >> "
                                  "/Group << /S /Transparency >>\n";
    const std::string painted = " 0 0 1 rg 10 10 180 180 re f";
    const std::string maskPage = background + "q /L gs" + painted + " Q q 0.5 0 0 0.5 0 0 cm /T gs" + painted + " Q";
    out.push_back(
        {"softmasks", PageDocument(maskPage, 200, 200, "/ExtGState << /L 5 0 R /T 6 0 R >>",
                                   {"<< /SMask << /S /Luminosity /G 7 0 R >> >>",
                                    "<< /SMask << /S /Luminosity /G 7 0 R /BC [0.5] >> >>", maskForm + bands})});
    out.push_back({"softmask-transfer",
                   PageDocument(maskPage, 200, 200, "/ExtGState << /L 5 0 R /T 6 0 R >>",
                                {"<< /SMask << /S /Luminosity /G 7 0 R >> >>",
                                 "<< /SMask << /S /Luminosity /G 7 0 R /BC [1] /TR 8 0 R >> >>", maskForm + bands,
                                 "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"}),
                   true});
    out.push_back({"alphamask", PageDocument(background + "/M gs" + painted, 200, 200, "/ExtGState << /M 5 0 R >>",
                                             {"<< /SMask << /S /Alpha /G 9 0 R >> >>", "<< >>", "<< >>", "<< >>",
                                              alphaForm + alphaBands, "<< /ca 0.5 >>", "<< /ca 0.25 >>"})});

    // Tiling patterns: a coloured one filling and stroking, an uncoloured
    // one in a scaled cell, painted in two colours. (Cells are stamped at
    // whole pixels, so the steps are whole pixels at the tested resolutions.)
    out.push_back(
        {"patterns",
         PageDocument("/Pattern cs /P1 scn 10 10 85 85 re f /Pattern CS /P1 SCN 12 w 120 20 m 180 90 l S "
                      "/CsP cs 0 0.6 0.3 /P2 scn 10 110 85 80 re f 0.8 0 0.4 /P2 scn 105 110 85 80 re f",
                      200, 200, "/Pattern << /P1 5 0 R /P2 6 0 R >> /ColorSpace << /CsP [/Pattern /DeviceRGB] >>",
                      {"stream:/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 24 24] "
                       "/XStep 24 /YStep 24 /Resources << >>\n"
                       "1 0 0 rg 0 0 12 12 re f 0 0 1 rg 12 12 12 12 re f",
                       "stream:/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 16 16] "
                       "/XStep 16 /YStep 16 /Matrix [0.75 0 0 0.75 0 0] /Resources << >>\n"
                       "2 w 0 0 m 16 16 l S 8 0 4 4 re f"})});

    // A form whose content pops more than it pushed keeps the clip of the
    // page around it.
    out.push_back({"unmatchedQ", PageDocument("q 50 50 100 100 re W n /F Do 1 0 0 rg 0 0 200 200 re f Q", 200, 200,
                                              "/XObject << /F 5 0 R >>",
                                              {"stream:/Type /XObject /Subtype /Form /BBox [0 0 200 200]\n"
                                               "Q Q 0 0 1 rg 60 60 20 20 re f Q"})});
    return out;
}

}  // namespace tavro::test

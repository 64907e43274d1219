#include "support/forms/QuizFixtures.h"

#include <cstdio>
#include <cstring>

#include "support/PdfBuilder.h"

namespace tavro::test {

namespace {

constexpr int kFirstPageObj = 3;
constexpr int kOnAppearance = 200;
constexpr int kOffAppearance = 201;
constexpr int kFontObj = 202;
constexpr int kAcroFormObj = 203;
constexpr int kFirstFieldObj = 300;

}  // namespace

std::string PdfNameSource(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        if (c <= ' ' || c >= 127 || std::strchr("#()<>[]{}/%", c)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "#%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

QuizFieldSpec QuizQuestion(const std::string &name, const std::string &key, const std::string &entries,
                           const std::string &rect, int page) {
    return {name, "Btn", entries, {{page, rect, PdfNameSource(key), false, ""}}};
}

QuizFieldSpec QuizTextAnswer(const std::string &name, const std::string &value, const std::string &rect, int page) {
    return {name, "Tx", value.empty() ? std::string() : "/V (" + value + ")", {{page, rect, "", false, ""}}};
}

QuizFieldSpec QuizCheckAnswer(const std::string &name, const std::string &onState, bool on, const std::string &rect,
                              const std::string &entries, int page) {
    return {name,
            "Btn",
            (on ? "/V /" + PdfNameSource(onState) + " " : std::string()) + entries,
            {{page, rect, PdfNameSource(onState), on, ""}}};
}

std::string MakeQuizDocument(const std::vector<QuizFieldSpec> &fields, int pages, const std::string &acroFormEntries,
                             const std::string &catalogEntries, const std::string &pageEntries) {
    PdfBuilder b;
    std::vector<std::string> annots(static_cast<size_t>(pages));
    std::string fieldRefs;
    int next = kFirstFieldObj;
    for (const QuizFieldSpec &f : fields) {
        const int fieldNum = next++;
        fieldRefs += std::to_string(fieldNum) + " 0 R ";
        auto widgetEntries = [&](const QuizWidgetSpec &w) {
            std::string e = "/Type /Annot /Subtype /Widget /F 4 /P " + std::to_string(kFirstPageObj + w.page - 1) +
                            " 0 R /Rect [" + w.rect + "] /DA (/Helv 10 Tf 0 g) " + w.entries;
            if (!w.onState.empty())
                e += " /AS /" + std::string(w.on ? w.onState : "Off") + " /AP << /N << /" + w.onState + " " +
                     std::to_string(kOnAppearance) + " 0 R /Off " + std::to_string(kOffAppearance) + " 0 R >> >>";
            return e;
        };
        const std::string own = "/T (" + f.name + ") /FT /" + f.type + " " + f.entries;
        if (f.widgets.size() == 1) {
            const QuizWidgetSpec &w = f.widgets[0];
            b.addObjectAt(fieldNum, 0, "<< " + own + " " + widgetEntries(w) + " >>");
            annots[size_t(w.page - 1)] += std::to_string(fieldNum) + " 0 R ";
            continue;
        }
        std::string kids;
        for (const QuizWidgetSpec &w : f.widgets) {
            const int kid = next++;
            kids += std::to_string(kid) + " 0 R ";
            b.addObjectAt(kid, 0, "<< /Parent " + std::to_string(fieldNum) + " 0 R " + widgetEntries(w) + " >>");
            annots[size_t(w.page - 1)] += std::to_string(kid) + " 0 R ";
        }
        b.addObjectAt(fieldNum, 0, "<< " + own + " /Kids [" + kids + "] >>");
    }
    b.addObjectAt(1, 0,
                  "<< /Type /Catalog /Pages 2 0 R /AcroForm " + std::to_string(kAcroFormObj) + " 0 R " +
                      catalogEntries + " >>");
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        kids += std::to_string(kFirstPageObj + p) + " 0 R ";
        b.addObjectAt(kFirstPageObj + p, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] " + pageEntries +
                          " /Resources << /Font << /Helv " + std::to_string(kFontObj) + " 0 R >> >> /Annots [" +
                          annots[size_t(p)] + "] >>");
    }
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    b.addStreamAt(kOnAppearance, 0, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "q 0 0 1 rg 2 2 16 16 re f Q\n");
    b.addStreamAt(kOffAppearance, 0, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "q 0 G 1 1 18 18 re S Q\n");
    b.addObjectAt(kFontObj, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(kAcroFormObj, 0,
                  "<< /Fields [" + fieldRefs + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv " +
                      std::to_string(kFontObj) + " 0 R >> >> " + acroFormEntries + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MakeQuizFixture(const std::string &scoreEntries) {
    const std::string q = "/TAVROTEST_DEDUCTION 0.5 ";
    std::vector<QuizFieldSpec> f = {
        QuizQuestion("TAVROTEST_q.t1.Q", "blue^navy", q + "/TAVROTEST_TYPE /Text", "10 270 20 280"),
        QuizTextAnswer("TAVROTEST_q.t1.A", "navy", "30 270 120 280"),
        QuizQuestion("TAVROTEST_q.t2.Q", "Paris", q + "/TAVROTEST_TYPE /Text", "10 255 20 265"),
        QuizTextAnswer("TAVROTEST_q.t2.A", "Lyon", "30 255 120 265"),
        QuizQuestion("TAVROTEST_q.t3.Q", "x", q + "/TAVROTEST_TYPE /Text", "10 240 20 250"),
        QuizTextAnswer("TAVROTEST_q.t3.A", "", "30 240 120 250"),
        QuizQuestion("TAVROTEST_q.m.Q", "1^2^3", q + "/TAVROTEST_TYPE /MultiText", "10 225 20 235"),
        QuizTextAnswer("TAVROTEST_q.m.A.1", "1", "30 225 50 235"),
        QuizTextAnswer("TAVROTEST_q.m.A.2", "3", "60 225 80 235"),
        QuizTextAnswer("TAVROTEST_q.m.A.3", "2", "90 225 110 235"),
        QuizQuestion("TAVROTEST_q.c.Q", "a^c", q + "/TAVROTEST_TYPE /Check", "10 210 20 220"),
        QuizCheckAnswer("TAVROTEST_q.c.A.1", "a", true, "30 210 40 220"),
        QuizCheckAnswer("TAVROTEST_q.c.A.2", "b", false, "50 210 60 220"),
        QuizCheckAnswer("TAVROTEST_q.c.A.3", "c", true, "70 210 80 220"),
        QuizQuestion("TAVROTEST_q.ln.Q", "d1", q + "/TAVROTEST_TYPE /Line", "10 150 20 160"),
        {"TAVROTEST_q.ln.A",
         "Ch",
         "/Ff 131072 /TAVROTEST_TYPE /Line /Opt [(d0) (d1)] /V (d0) /I [0] /TAVRO_LINE_DESTS [[150 100 200 120] [150 "
         "60 "
         "200 80]]",
         {{1, "20 100 60 120", "", false, "/MK << /BC [0 0 1] >> /BS << /W 3 >>"}}},
        QuizQuestion("TAVROTEST_q.sp.Q", "found", q + "/TAVROTEST_TYPE /SpotDifference", "200 200 240 240"),
        QuizCheckAnswer("TAVROTEST_q.sp.A", "found", false, "250 200 290 240", "/TAVROTEST_TYPE /SpotDifference"),
        {"TAVROTEST_q.SCORE", "Tx", scoreEntries, {{1, "10 10 150 30", "", false, ""}}},
        {"TAVROTEST_q.AREA", "Tx", "", {{1, "200 10 290 60", "", false, ""}}},
        QuizQuestion("TAVROTEST_QA_extra.Q", "k", "/TAVROTEST_TYPE /Text", "210 40 220 50"),
        QuizTextAnswer("TAVROTEST_QA_extra.A", "k", "230 40 280 50"),
    };
    return MakeQuizDocument(f);
}

}  // namespace tavro::test

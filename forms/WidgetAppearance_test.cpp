// Values written through the form model, a batch of them with the fonts
// completed once, saved as an incremental update: both readers show the
// text, Korean included, and the file checks clean.
#include "forms/WidgetAppearance.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "document/EngineDocument.h"
#include "forms/FormText.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/PageRender.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormSession.h"
#include "support/writer/FontSession.h"

using namespace tavro::test;

TEST(WidgetAppearanceReference, WrittenValuesShowInBothReaders) {
    REQUIRE_TOOL("mutool", "qpdf");
    SystemFontsConfig systemFonts;
    TempDir dir;
    const std::string path = dir.writeFile("form.pdf", MakeFormFixture());
    const std::vector<std::pair<std::u16string, std::u16string>> values = {
        {u"name", u"\uD55C\uAD6D\uC5B4 Kim"},
        {u"a.b", u"left side"},
        {u"a.c", u"7.25"},
    };
    {
        FormSession s(path);
        ASSERT_EQ(s.loaded, 1);
        std::vector<tavro::DynStringPtr> owned;
        std::vector<std::pair<const DynString *, const DynString *>> pairs;
        for (const auto &[name, value] : values) {
            owned.emplace_back(tavro::MakeUcs2TextString(name));
            owned.emplace_back(tavro::MakeUcs2TextString(value));
            pairs.emplace_back(owned[owned.size() - 2].get(), owned.back().get());
        }
        EXPECT_EQ(s.model->SetValuesByName(pairs), int(values.size()));
        // A single value after the batch; its fonts are completed at once.
        EXPECT_EQ(s.model->SetFieldValue(s.find(u"num"), u"42"), 1);
        ASSERT_EQ(s.editor->Save(path.c_str()), 1);
    }
    EXPECT_EQ(QpdfProblems(path), "");
    std::string text;
    ASSERT_EQ(RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", path}) + " 2>/dev/null", &text), 0);
    for (const char *shown : {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 Kim", "left side", "7.25", "42"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
    // The Korean text's composite font was completed before the save: its
    // widths and its embedded subset are in the file.
    std::string fonts;
    RunTool(CommandLine({"mutool", "show", path, "13/AP/N/Resources/Font"}) + " 2>/dev/null", &fonts);
    int composite = 0;
    for (size_t at = fonts.find('/'); at != std::string::npos; at = fonts.find('/', at + 1)) {
        const std::string name = fonts.substr(at + 1, fonts.find(' ', at) - at - 1);
        const std::string font = "13/AP/N/Resources/Font/" + name + "/DescendantFonts/1/";
        std::string widths, file;
        RunTool(CommandLine({"mutool", "show", path, font + "W"}) + " 2>/dev/null", &widths);
        if (widths.empty() || widths == "null\n") continue;
        ++composite;
        RunTool(CommandLine({"mutool", "show", path, font + "FontDescriptor/FontFile2"}) + " 2>/dev/null", &file);
        EXPECT_NE(file.find("/Length1"), std::string::npos) << name;
    }
    EXPECT_EQ(composite, 1) << fonts;
    EngineDocument saved(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    for (int page = 1; page <= 2; ++page) {
        const RgbImage ours = RenderPageRgb(&saved, page, 72);
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, page, 72, &theirs, &error)) << error;
        ImageTolerance tolerance;
        tolerance.meanLimit = 2;
        // The fields the file leaves without appearances both readers draw,
        // each in its own sizes (the push button's caption, the combo box's
        // shown text).
        tolerance.outlierShare = 0.015;
        const ComparisonResult r = CompareWithReference(ours, theirs, tolerance, "form-values-" + std::to_string(page));
        EXPECT_TRUE(r.ok) << page << ": " << r.message;
    }
}

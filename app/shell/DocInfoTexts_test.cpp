// The document properties' texts: dates, sizes and the security rows.
#include "shell/DocInfoTexts.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/ShellStrings.h"

namespace {

using tavro::DocInfoRow;
using tavro::SecurityFacts;

TEST(DocInfoTexts, PdfDatesShowOnTheTwelveHourClock) {
    const std::pair<const char *, const char *> cases[] = {
        {"D:20200708153012+09'00'", "2020/07/08 PM 03:30:12"},
        {"D:20200708120000+09'00'", "2020/07/08 PM 12:00:00"},  // noon
        {"D:20200708000005Z", "2020/07/08 AM 12:00:05"},        // midnight
        {"D:20200708093000", "2020/07/08 AM 09:30:00"},
        {"D:2020", "D:2020"},                                // too short
        {"20200708153012+09'00'", "20200708153012+09'00'"},  // no prefix
        {"D:x0200708153012", "D:x0200708153012"},            // no digit after it
    };
    for (const auto &[text, shown] : cases) EXPECT_EQ(tavro::FormatPdfDate(text), shown) << text;
}

TEST(DocInfoTexts, FileSizesInKilobytesOrMegabytesWithGroupedBytes) {
    const std::pair<const char *, const char *> cases[] = {
        {"999", "0.98 KB (999 Bytes)"},
        {"1023", "1.00 KB (1,023 Bytes)"},
        {"1048576", "1.00 MB (1,048,576 Bytes)"},
        {"1536000", "1.46 MB (1,536,000 Bytes)"},
    };
    for (const auto &[length, shown] : cases) EXPECT_EQ(tavro::FileSizeText(length), shown) << length;
    const double a4[4] = {0, 0, 595.276, 841.89};
    EXPECT_EQ(tavro::PageSizeText(a4), "210.0 x 297.0 mm (8.27 x 11.69 in)");
}

// Caption to value of the rows.
std::map<std::string, std::string> Shown(const std::vector<DocInfoRow> &rows) {
    std::map<std::string, std::string> m;
    for (const DocInfoRow &r : rows) m[tavro::RowCaption(r)] = r.value;
    return m;
}

TEST(DocInfoTexts, UnsignedAndSignedUnencryptedDocuments) {
    SecurityFacts f;
    f.okToFillForm = true;
    EXPECT_EQ(Shown(tavro::SecurityRows(f)),
              (std::map<std::string, std::string>{{"Security Methods", "Disable the security"}}));
    for (bool signedFields : {false, true}) {
        f.signedFields = signedFields;
        const std::string expected = signedFields ? "Not Allowed" : "Allowed";
        const auto rows = Shown(tavro::RestrictionRows(f));
        for (const char *c :
             {"Print", "Copy or Extract Contents", "Annotations", "Document Assembly", "Fill out form fields"})
            EXPECT_EQ(rows.at(c), expected) << c;
        // Accessibility is allowed without encryption.
        EXPECT_EQ(rows.at("Extraction of the contents for accessibility"), "Allowed");
    }
}

TEST(DocInfoTexts, StandardSecurityShowsEachPermissionBit) {
    SecurityFacts f;
    f.encrypted = f.standard = true;
    f.methodText = "Standard Security(Password Security)";
    f.revision = 4;
    f.cipher = 1;
    f.permissionsPassword = true;
    struct Bit {
        int32_t bit;
        const char *caption;
    };
    const Bit bits[] = {{0x4, "Print"},
                        {0x8, "Changing the Document"},
                        {0x10, "Copy or Extract Contents"},
                        {0x20, "Annotations"},
                        {0x200, "Extraction of the contents for accessibility"},
                        {0x400, "Document Assembly"}};
    for (const Bit &b : bits) {
        f.permissions = b.bit;
        const auto rows = Shown(tavro::SecurityRows(f));
        EXPECT_EQ(rows.at("Encryption Algorithm"), "128-bit AES");
        EXPECT_EQ(rows.at("Open Password"), "No");
        EXPECT_EQ(rows.at("Permissions Password"), "Yes");
        for (const Bit &other : bits) EXPECT_EQ(rows.at(other.caption), other.bit == b.bit ? "Allowed" : "Not Allowed");
        // Forms follow annotations, or bit 0x100 from revision 3.
        EXPECT_EQ(rows.at("Fill out form fields"), b.bit == 0x20 ? "Allowed" : "Not Allowed") << b.caption;
    }
    f.permissions = 0x100;
    EXPECT_EQ(Shown(tavro::SecurityRows(f)).at("Fill out form fields"), "Allowed");
    // Revision 2 has neither accessibility nor assembly rows, and forms need the annotation bit.
    f.revision = 2;
    const auto r2 = Shown(tavro::SecurityRows(f));
    EXPECT_EQ(r2.count("Document Assembly"), 0u);
    EXPECT_EQ(r2.count("Extraction of the contents for accessibility"), 0u);
    EXPECT_EQ(r2.at("Fill out form fields"), "Not Allowed");
    EXPECT_TRUE(tavro::SecurityRows(f)[1].details);
    EXPECT_FALSE(tavro::SecurityRows(f)[0].details);
}

TEST(DocInfoTexts, RestrictionsOfAnEncryptedDocumentFollowItsPermissions) {
    SecurityFacts f;
    f.encrypted = f.standard = true;
    f.revision = 3;
    f.permissions = 0x200;
    f.okToPrint = true;
    auto rows = Shown(tavro::RestrictionRows(f));
    EXPECT_EQ(rows.count("Permissions Password OK"), 0u);
    EXPECT_EQ(rows.at("Print"), "Allowed");
    EXPECT_EQ(rows.at("Copy or Extract Contents"), "Not Allowed");
    EXPECT_EQ(rows.at("Extraction of the contents for accessibility"), "Allowed");
    f.permissions = 0;
    EXPECT_EQ(Shown(tavro::RestrictionRows(f)).at("Extraction of the contents for accessibility"), "Not Allowed");
    // Revision 2 reads accessibility from the copy bit; the owner may do everything.
    f.revision = 2;
    f.permissions = 0x10;
    EXPECT_EQ(Shown(tavro::RestrictionRows(f)).at("Extraction of the contents for accessibility"), "Allowed");
    f.permissions = 0;
    f.ownerOpened = true;
    rows = Shown(tavro::RestrictionRows(f));
    EXPECT_EQ(rows.at("Permissions Password OK"), "Yes");
    EXPECT_EQ(rows.at("Extraction of the contents for accessibility"), "Allowed");
}

}  // namespace

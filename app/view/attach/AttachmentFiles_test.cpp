// What opening and saving an attachment hands to the desktop.
#include "view/attach/AttachmentFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AttachmentFiles, APdfStartsAnInstanceWithOneArgumentPerSwitch) {
    EXPECT_TRUE(tavro::IsPdfAttachmentName("A.PDF"));
    EXPECT_TRUE(tavro::IsPdfAttachmentName("b.pdf"));
    EXPECT_FALSE(tavro::IsPdfAttachmentName("x.txt"));
    EXPECT_FALSE(tavro::IsPdfAttachmentName("pdf"));
    // Names the document chooses: quotes, blanks and a leading switch stay
    // inside their own argument.
    for (const std::string name : {"A.PDF", "say \"hi\".pdf", "two words.pdf", "/mergefile:x.pdf"}) {
        const std::vector<std::string> args = tavro::PdfAttachmentArguments("/tmp/work/A.PDF", name, "/docs/in.pdf");
        ASSERT_EQ(args.size(), 4u) << name;
        EXPECT_EQ(args[0], "/title:Attachment: " + name + " (READONLY)") << name;
        EXPECT_EQ(args[1], "/fake_pdf:/docs/in.pdf") << name;
        EXPECT_EQ(args[2], "/openmem") << name;
        EXPECT_EQ(args[3], "/tmp/work/A.PDF") << name;
    }
}

TEST(AttachmentFiles, SavingProposesASafeNameWithItsExtension) {
    const plat::FileDialogRequest r = tavro::AttachmentSaveRequest("a:b.txt");
    EXPECT_EQ(r.fileName, "a_b.txt");
    EXPECT_EQ(r.mode, plat::FileDialogRequest::Mode::Save);
    EXPECT_EQ(r.defaultExtension, "txt");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].description, "TXT File");
    EXPECT_EQ(r.filters[0].patterns, std::vector<std::string>{"*.txt"});
    EXPECT_EQ(tavro::CleanAttachmentName("a\\b/c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_TRUE(tavro::AttachmentSaveRequest("noext").filters.empty());
}

}  // namespace

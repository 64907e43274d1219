#include "support/ui/TestPrompt.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(PromptTest, FlagWordsSplitIntoButtonsIconAndDefault) {
    struct Case {
        unsigned flags;
        Buttons buttons;
        Icon icon;
        int defaultButton;
    } cases[] = {
        {0x00, Buttons::Ok, Icon::None, 0},
        {0x24, Buttons::YesNo, Icon::Question, 0},
        {0x133, Buttons::YesNoCancel, Icon::Warning, 1},
        {0x215, Buttons::RetryCancel, Icon::Error, 2},
        {0x4E, Buttons::Ok, Icon::Information, 0},  // unknown button set: Ok
    };
    for (const Case &c : cases) {
        const MessageBoxRequest r = MessageBoxFromFlags("t", "c", c.flags);
        EXPECT_EQ(r.buttons, c.buttons) << std::hex << c.flags;
        EXPECT_EQ(r.icon, c.icon) << std::hex << c.flags;
        EXPECT_EQ(r.defaultButton, c.defaultButton) << std::hex << c.flags;
    }
}

TEST(PromptTest, ScriptedAnswersComeInOrder) {
    test::TestPrompt prompt;
    prompt.answerMessageBox(Answer::No);
    prompt.answerFileDialog(FileDialogResult{{"/tmp/a.pdf"}, 1});
    prompt.answerDialog("GoToPage", Answer::Ok, {{"page", "7"}});
    prompt.answerColor(std::nullopt);

    EXPECT_EQ(prompt.messageBox("Save changes?", "", 0x23), Answer::No);
    const std::optional<FileDialogResult> file = prompt.fileDialog({});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->paths, std::vector<std::string>{"/tmp/a.pdf"});
    DialogFields fields{{"page", "1"}, {"count", "9"}};
    EXPECT_EQ(prompt.runDialog("GoToPage", fields), Answer::Ok);
    EXPECT_EQ(fields["page"], "7");
    EXPECT_EQ(fields["count"], "9");
    EXPECT_FALSE(prompt.chooseColor(0));
    ASSERT_EQ(prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(prompt.messageBoxes()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompt.unanswered(), 0u);
}

TEST(PromptTest, AnUnscriptedPromptFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            test::TestPrompt prompt;
            EXPECT_EQ(prompt.messageBox("Overwrite?", "", 0x04), Answer::Cancel);
        },
        "unscripted prompt: message box \"Overwrite?\"");
    EXPECT_NONFATAL_FAILURE(
        {
            test::TestPrompt prompt;
            prompt.answerMessageBox(Answer::Ok);
            EXPECT_FALSE(prompt.chooseFont({}));
            prompt.messageBox("x", "", 0);
        },
        "out of script order");
    EXPECT_NONFATAL_FAILURE(
        {
            test::TestPrompt prompt;
            prompt.answerMessageBox(Answer::Ok);
        },
        "never asked for");
}

}  // namespace
}  // namespace plat

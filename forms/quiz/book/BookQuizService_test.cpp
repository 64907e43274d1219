#include "forms/quiz/book/BookQuizService.h"

#include <gtest/gtest.h>

#include "annotations/edit/book/EditorAnnotService.h"
#include "book/BookRenderHostOfBook.h"
#include "support/book/FormBook.h"
#include "support/forms/QuizFixtures.h"

namespace tavro {
namespace {

class BookQuizTest : public test::FormBookTest {
protected:
    void SetUp() override {
        test::BookEngineTest::SetUp();
        BookServiceFactory f;
        f.editing = MakeUpdateEditingService;
        f.formModel = MakeBookFormModel;
        f.annotEditing = MakeAnnotEditingService;
        f.quiz = MakeBookQuizService;
        SetBookServiceFactory(std::move(f));
    }
    bool OpenAs(const char *name) {
        book = std::make_unique<CPDFBook>(name);
        return book->OpenFile(dir.writeFile("quiz.pdf", test::MakeQuizFixture())) == 1;
    }
};

TEST_F(BookQuizTest, PlayerBooksGradeAndDrawTheirQuizzes) {
    ASSERT_TRUE(OpenAs(kPlayerBook));
    auto *quiz = dynamic_cast<BookQuizService *>(book->m_player.get());
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->QuizManager()->WidgetCount(), 20);
    EXPECT_EQ(book->m_player->GradeGroup(u"TAVROTEST_q"), 1);
    EXPECT_EQ(Value(u"TAVROTEST_q.SCORE"), u"1.5/8  (3/8)");
    // The render host hands rendered pages to the manager (the marks' pixels
    // are the manager's tests'); no image is no drawing.
    book->m_renderHost->drawQuizMarks(nullptr, 1, plat::ui::Rect{0, 0, 300, 300}, 72);
    book->CloseDocument();
    EXPECT_EQ(quiz->QuizManager()->WidgetCount(), 0);
}

TEST_F(BookQuizTest, OtherBooksHaveNoQuiz) {
    ASSERT_TRUE(OpenAs(kEditorBookName));
    EXPECT_EQ(book->m_player, nullptr);
}

}  // namespace
}  // namespace tavro

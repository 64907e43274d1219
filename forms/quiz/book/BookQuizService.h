#pragma once
// The quiz manager of a player book ("TAVROBOOK_CLEAR", "TAVROBOOK_PLAYER"):
// built after the book opens its document, cleared before it closes it,
// drawing marks after each page or tile rendering and grading or resetting
// the quizzes the book's actions name.
#include <memory>

#include "book/BookServices.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizBook.h"

namespace tavro {

class BookQuizService : public QuizWidgetService, public QuizBook {
public:
    explicit BookQuizService(CPDFBook &book);
    ~BookQuizService() override;

    // QuizWidgetService
    void Build() override { m_manager.BuildWidgets(); }
    void Clear() override { m_manager.ClearWidgets(); }
    int GradeGroup(const std::u16string &group) override { return m_manager.GradeGroup(group); }
    int ResetGroup(const std::u16string &group) override { return m_manager.ResetGroup(group); }
    void DrawMarks(plat::Bitmap *image, int page, const plat::ui::Rect &clip, double resolution) override {
        m_manager.DrawMarks(image, page, clip, resolution);
    }

    // QuizBook
    CFormModel *FormModel() override;
    PageAnnotEditor *AnnotEditor() override;
    int GetQACheckOnClick() override;
    plat::ui::Rect PageRectToDevice(int page, const double *rect) override;
    bool GetPageBox(int page, double *cropBox, int *rotation) override;
    double DeviceResolution() override;
    double PageUserUnit(int page) override;
    CTestWidgetManager *QuizManager() override { return &m_manager; }

private:
    CPDFBook &m_book;
    CTestWidgetManager m_manager;
};

// For BookServiceFactory::quiz.
std::unique_ptr<QuizWidgetService> MakeBookQuizService(CPDFBook &book);
// Player books made afterwards get a quiz manager.
void InstallBookQuiz();

}  // namespace tavro

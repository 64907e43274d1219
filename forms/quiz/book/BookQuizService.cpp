#include "forms/quiz/book/BookQuizService.h"

#include "annotations/edit/book/EditorAnnotService.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "bookscripts/BookFormModel.h"

namespace tavro {

BookQuizService::BookQuizService(CPDFBook &book) : m_book(book), m_manager(this) {}

BookQuizService::~BookQuizService() { m_manager.ClearWidgets(); }

CFormModel *BookQuizService::FormModel() { return FormModelOf(m_book); }

PageAnnotEditor *BookQuizService::AnnotEditor() {
    auto *service = dynamic_cast<EditorAnnotService *>(m_book.m_annotEditing.get());
    return service ? &service->editor() : nullptr;
}

int BookQuizService::GetQACheckOnClick() { return m_book.GetQACheckOnClick(); }

plat::ui::Rect BookQuizService::PageRectToDevice(int page, const double *rect) {
    return m_book.PageRectToDevice(page, rect);
}

bool BookQuizService::GetPageBox(int page, double *box, int *rotation) {
    *rotation = 0;
    if (!m_book.GetPageCropBox(page, box)) {
        for (int i = 0; i < 4; ++i) box[i] = 0;
        return false;
    }
    *rotation = m_book.m_renderer->GetPageRotate(page) + m_book.m_renderer->m_rotation.load();
    return true;
}

double BookQuizService::PageUserUnit(int page) { return m_book.m_renderer->GetPageUserUnit(page); }

double BookQuizService::DeviceResolution() { return ViewSettings().DeviceResolution.load(); }

std::unique_ptr<QuizWidgetService> MakeBookQuizService(CPDFBook &book) {
    return std::make_unique<BookQuizService>(book);
}

void InstallBookQuiz() {
    BookServiceFactory factory = GetBookServiceFactory();
    factory.quiz = MakeBookQuizService;
    SetBookServiceFactory(std::move(factory));
}

}  // namespace tavro

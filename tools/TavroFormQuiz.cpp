#include "TavroFormQuiz.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "FormToolSession.h"
#include "document/DocCatalog.h"
#include "forms/FormText.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizBook.h"
#include "platform/base/Utf16.h"

namespace tavro {

namespace {

// The document as the quiz sees it without a view.
class ToolQuizBook : public QuizBook {
public:
    explicit ToolQuizBook(FormToolSession &session) : session_(session), manager_(this) { manager_.BuildWidgets(); }
    CFormModel *FormModel() override { return session_.hasForm ? session_.form.get() : nullptr; }
    PageAnnotEditor *AnnotEditor() override { return session_.hasForm ? &session_.editor : nullptr; }
    // The document's own setting does not matter without clicks.
    int GetQACheckOnClick() override { return 1; }
    plat::ui::Rect PageRectToDevice(int, const double *) override { return {}; }
    bool GetPageBox(int page, double *box, int *rotation) override {
        EngineDocument *doc = session_.doc;
        const double *crop =
            page >= 1 && page <= doc->getPageCount() ? doc->getCatalog()->getPageCropBox(page) : nullptr;
        for (int i = 0; i < 4; ++i) box[i] = crop ? crop[i] : 0;
        *rotation = crop ? doc->getCatalog()->getPageRotate(page) : 0;
        return crop != nullptr;
    }
    CTestWidgetManager *QuizManager() override { return &manager_; }

private:
    FormToolSession &session_;
    CTestWidgetManager manager_;
};

std::string ScoreText(FormToolSession &s, const std::u16string &quiz) {
    const int score = s.form->FindFieldByName((quiz + u".SCORE").c_str());
    if (score < 0) return {};
    return TextStringToUtf8String(s.form->GetFieldValue(score).get());
}

int Run(const char *in, const char *out, const char *command, const char *name) {
    FormToolSession s(in);
    if (!s.ok) return std::fprintf(stderr, "cannot open %s\n", in), 1;
    if (!s.hasForm) return std::fprintf(stderr, "%s has no form\n", in), 1;
    const std::u16string quiz = plat::Utf8ToUtf16(name);
    ToolQuizBook book(s);
    const bool grade = std::strcmp(command, "--grade") == 0;
    if (grade && s.form->FindFieldByName((quiz + u".SCORE").c_str()) < 0)
        return std::fprintf(stderr, "%s has no field %s.SCORE\n", in, name), 1;
    const int changes = grade ? book.QuizManager()->GradeGroup(quiz) : book.QuizManager()->ResetGroup(quiz);
    if (changes > 0 && s.update->Save(out, false) <= 0) return std::fprintf(stderr, "cannot save %s\n", out), 1;
    std::printf("%s\n", ScoreText(s, quiz).c_str());
    return 0;
}

}  // namespace

int RunFormQuizTool(int argc, char **argv) {
    if (argc != 6 || std::strcmp(argv[2], "-o") != 0) return -1;
    if (std::strcmp(argv[4], "--grade") != 0 && std::strcmp(argv[4], "--reset-quiz") != 0) return -1;
    if (!*argv[5]) return std::fprintf(stderr, "no quiz name\n"), 2;
    return Run(argv[1], argv[3], argv[4], argv[5]);
}

}  // namespace tavro

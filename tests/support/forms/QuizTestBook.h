#pragma once
// A quiz document opened as tavro-form opens it (the incremental writer,
// the annotation editor and the form model over it) behind the quiz's book
// interface, with a quiz manager. The window shows page 1 at 1 pixel a point
// from the client origin (y down). Header only: its users link the quiz
// library.
#include <memory>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizBook.h"
#include "support/TempDir.h"
#include "tools/FormToolSession.h"

namespace tavro::test {

class QuizTestBook : public QuizBook {
public:
    explicit QuizTestBook(const std::string &bytes, bool build = true)
        : path(dir.writeFile("quiz.pdf", bytes)), session(path.c_str()), doc(session.doc), loaded(session.hasForm),
          editor(session.editor), forms(session.form) {
        manager = std::make_unique<CTestWidgetManager>(this);
        if (build) manager->BuildWidgets();
    }
    ~QuizTestBook() override { manager.reset(); }

    CFormModel *FormModel() override { return loaded ? forms.get() : nullptr; }
    PageAnnotEditor *AnnotEditor() override { return loaded ? &editor : nullptr; }
    int GetQACheckOnClick() override { return checkOnClick; }
    plat::ui::Rect PageRectToDevice(int, const double *r) override {
        return plat::ui::Rect{int32_t(r[0]), int32_t(kPageHeight - r[3]), int32_t(r[2]), int32_t(kPageHeight - r[1])};
    }
    bool GetPageBox(int page, double *box, int *rotation) override {
        const double *crop =
            page >= 1 && page <= doc->getPageCount() ? doc->getCatalog()->getPageCropBox(page) : nullptr;
        for (int i = 0; i < 4; ++i) box[i] = crop ? crop[i] : 0;
        *rotation = (crop ? doc->getCatalog()->getPageRotate(page) : 0) + viewRotation;
        return crop != nullptr;
    }
    double PageUserUnit(int page) override {
        DocPage *p = page >= 1 && page <= doc->getPageCount() ? doc->getCatalog()->getPage(page) : nullptr;
        return p ? p->getUserUnit() : 1;
    }
    CTestWidgetManager *QuizManager() override { return manager.get(); }

    // Helpers of the tests.
    int find(const std::string &name) const {
        const std::u16string wide(name.begin(), name.end());
        return forms->FindFieldByName(wide.c_str());
    }
    std::string value(const std::string &name) const {
        return TextStringToUtf8String(forms->GetFieldValue(find(name)).get());
    }
    void set(const std::string &name, const std::string &text) {
        const std::u16string wide(text.begin(), text.end());
        forms->SetFieldValue(find(name), wide.c_str());
    }
    // The quiz widget of the field's widget m.
    CTavroTestWidget *widget(const std::string &name, int m = 0) const {
        const int n = find(name);
        return n < 0 ? nullptr : manager->FindWidget(forms->GetWidgetObjNum(n, m));
    }

    static constexpr double kPageHeight = 300;
    TempDir dir;
    std::string path;
    FormToolSession session;
    EngineDocument *doc;
    bool loaded;
    PageAnnotEditor &editor;
    std::unique_ptr<CFormModel> &forms;
    int checkOnClick = 1;
    int viewRotation = 0;
    std::unique_ptr<CTestWidgetManager> manager;
};

}  // namespace tavro::test

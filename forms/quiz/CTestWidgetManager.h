#pragma once
// The quiz widgets of one open document and everything that concerns a
// quiz as a whole: building the widgets from the form fields, checking
// answers against their keys, marking, filling in the right answers,
// grading into the score field, resetting, and drawing the marks over
// rendered page bitmaps.
//
// Render workers draw marks while the user-interface thread may rebuild the
// widgets: DrawMarks holds the widget lock shared, building, clearing and
// changing a mark's text hold it exclusively.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/quiz/QuizWidgets.h"
#include "ui/core/Geometry.h"

class CFormModel;
class PageAnnotEditor;

namespace plat {
class Bitmap;
class GraphicsPath;
}  // namespace plat

namespace tavro {

class QuizBook;
struct MarkCanvas;

// A mark in its design box (x right, y down), to be fitted into a widget.
struct MarkPath {
    std::unique_ptr<plat::GraphicsPath> path;
    double designWidth = 0;
    double designHeight = 0;
    // Fraction of the target box left free on each side.
    double inset = 0;
};
std::unique_ptr<MarkPath> CreateCorrectMarkPath();
std::unique_ptr<MarkPath> CreateWrongMarkPath();
std::unique_ptr<MarkPath> CreateCheckMarkPath();
// Adds the mark, scaled with its proportions and centred in the box, to target.
void FitMarkPath(const MarkPath &mark, plat::GraphicsPath *target, double x, double y, double width, double height);
// A page-space rectangle (x0, y0, x1, y1 in place) in the pixels of a
// bitmap of the crop box at scale, rotated by rotation; not normalised.
void PageRectToImage(const double *cropBox, int rotation, double scale, double *rect);

class CTestWidgetManager {
public:
    explicit CTestWidgetManager(QuizBook *book);
    ~CTestWidgetManager();
    CTestWidgetManager(const CTestWidgetManager &) = delete;
    CTestWidgetManager &operator=(const CTestWidgetManager &) = delete;

    void BuildWidgets();
    void ClearWidgets();

    CTavroTestWidget *FindWidget(int objNum) const;
    CTavroTestWidget *FindQuestionWidget(CTavroTestWidget *w) const;
    // The field indices of the quiz's members.
    std::vector<int> GetGroupFields(const std::u16string &name) const;

    int InvalidateWidget(CTavroTestWidget *w);
    int IsAnswered(CTavroTestWidget *q, bool wholeGroup);
    int CheckAnswer(CTavroTestWidget *q, bool wholeGroup);
    int ResetQuestion(CTavroTestWidget *q, bool clearValues, bool wholeGroup);
    int FillCorrectAnswers(CTavroTestWidget *q, bool wholeGroup);
    int GradeGroup(const std::u16string &name);
    int ResetGroup(const std::u16string &name);
    // image: a whole page (clip 0, 0, width, height) or a tile (clip its
    // area in the whole-page bitmap's pixels); resolution in dots per inch.
    void DrawMarks(plat::Bitmap *image, int page, const plat::ui::Rect &clip, double resolution);

    // Sets a widget's mark where render workers may be reading it.
    void SetMark(CTavroTestWidget *w, int state, const std::u16string &text = {});

    // The question widgets of every group, in build order.
    const std::vector<CTavroTestWidget *> *GroupMembers(const std::u16string &group) const;
    int WidgetCount() const { return int(m_widgets.size()); }

private:
    bool CanChange() const { return m_forms && m_editor; }
    std::u16string FieldName(int n) const;
    std::u16string Value(int n) const;
    std::u16string ExportValue(int n, int m) const;
    // Clears a field with a value; the number of changes.
    int ClearField(int n);
    // Fields other than `except` whose names begin with prefix, in order.
    std::vector<int> FieldsBeginningWith(const std::u16string &prefix, int except) const;
    CTavroTestWidget *FirstWidgetOf(int n) const;
    void ForEachQuizWidget(int n, const std::function<void(int, CTavroTestWidget *)> &each) const;
    void CheckMultiField(CTavroTestWidget *q, const std::u16string &key, const std::u16string &answerName, bool *right);
    void DrawWidgetMarks(MarkCanvas &canvas, CTavroTestWidget *w, int index);
    const MarkPath *Mark(int which);

    QuizBook *m_book;
    PageAnnotEditor *m_editor;
    CFormModel *m_forms;
    // Readers pass the gate before they share the lock, and writers hold it
    // while they wait, so drawing workers that follow each other closely
    // cannot keep a rebuild out for good.
    class WidgetLock {
    public:
        void lock() {
            std::lock_guard gate(m_gate);
            m_lock.lock();
        }
        void unlock() { m_lock.unlock(); }
        void lock_shared() {
            { std::lock_guard gate(m_gate); }
            m_lock.lock_shared();
        }
        void unlock_shared() { m_lock.unlock_shared(); }

    private:
        std::mutex m_gate;
        std::shared_mutex m_lock;
    };
    mutable WidgetLock m_widgetLock;
    // Owns the widgets in build order; the table finds the latest by key.
    std::vector<std::unique_ptr<CTavroTestWidget>> m_widgets;
    std::unordered_map<int, CTavroTestWidget *> m_table;
    std::map<std::u16string, std::vector<CTavroTestWidget *>> m_groups;
    std::once_flag m_marksMade;
    std::unique_ptr<MarkPath> m_marks[3];
};

}  // namespace tavro

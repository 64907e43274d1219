#pragma once
// The quiz widgets: one object per widget annotation of a quiz field, with
// what the manager needs to check, mark and reset it. Pair-line answers
// (a line from the widget to one of the choice field's destinations) and
// spot-the-difference answers take their own clicks.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "book/BookGeometry.h"

namespace tavro {

class QuizBook;
class ViewFeedback;

// A page-space rectangle.
struct CPDFRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const CPDFRect &o) const = default;
};

// 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF kBlackColor = 0;
constexpr int32_t kNoColor = -1;
// Components r, g, b in 0..1, each product truncated to 8 bits.
COLORREF ColorRefOf(double r, double g, double b);

// The check symbol index of the ring ("m").
constexpr int kRingCheckStyle = 7;

// What OnClick answers.
constexpr int kClickNotHandled = 0;
constexpr int kClickHandled = 1;
constexpr int kClickChanged = 2;

class CTavroTestWidget {
public:
    // Null name, field type or quiz type: read from the form model.
    CTavroTestWidget(QuizBook *book, int n, int m, const std::u16string *name, const std::u16string *fieldType,
                     const std::u16string *quizType);
    virtual ~CTavroTestWidget() = default;
    CTavroTestWidget(const CTavroTestWidget &) = delete;
    CTavroTestWidget &operator=(const CTavroTestWidget &) = delete;

    // view and x, y: the view window and the pressed point in its client
    // coordinates, the left button down; kClick* results.
    virtual int OnClick(ViewFeedback *view, int x, int y);
    // No widget here opens an editor of its own.
    virtual void *CreateInPlaceEditor(void * /*parent*/) { return nullptr; }
    virtual int ApplyInPlaceEditor(void * /*editor*/) { return 0; }
    virtual void ResetState();
    virtual void ResetAnswer() {}

    // Marks are read by render workers while the user-interface thread
    // changes them: the state is atomic, the text changes under the
    // manager's lock (CTestWidgetManager::SetMark).
    int ResultState() const { return resultState.load(std::memory_order_relaxed); }

    QuizBook *book;
    CPDFRect rect;
    CPDFRect bounds;
    int32_t isQuestion = 0;
    int32_t showCorrectAnswer = 0;
    int32_t autoCheckAnswer = 0;
    int32_t checkOnClick = 1;
    int32_t editableInPlace = 1;
    std::u16string group;
    int32_t groupLeader = 1;
    double deduction = 0;
    double score = 0;
    std::u16string quizType;
    std::u16string fieldName;
    std::u16string fieldType;
    int32_t checkStyle = 0;
    std::u16string resultText;
    std::atomic<int32_t> resultState{-1};
    int32_t fieldIndex = 0;
    int32_t widgetIndex = 0;
    int32_t widgetObjNum = 0;
    int32_t pageNumber = 0;
};

class CPairLineWidget : public CTavroTestWidget {
public:
    // Always bound to widget 0 of the field; the integer is not used.
    CPairLineWidget(QuizBook *book, int n, int unused, const std::u16string *name, const std::u16string *fieldType,
                    const std::u16string *quizType);
    int OnClick(ViewFeedback *view, int x, int y) override;
    void ResetAnswer() override { selectedDestination.store(-1, std::memory_order_relaxed); }
    int SelectedDestination() const { return selectedDestination.load(std::memory_order_relaxed); }

    std::vector<CPDFRect> destinations;
    std::atomic<int32_t> selectedDestination{-1};
    int32_t lineWidth = 2;
    COLORREF lineColor = kBlackColor;
};

class CSpotDifferenceWidget : public CTavroTestWidget {
public:
    CSpotDifferenceWidget(QuizBook *book, int n, int m, const std::u16string *name, const std::u16string *fieldType,
                          const std::u16string *quizType);
    int OnClick(ViewFeedback *view, int x, int y) override;

    int32_t strokeColor = kNoColor;
    int32_t fillColor = kNoColor;
    COLORREF textColor = kBlackColor;
    int32_t opacity = 255;
    double borderWidth = 2.0;
};

}  // namespace tavro

#include "shell/ui/ScreenshotInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "book/CPDFBook.h"
#include "view/PageView.h"
#include "view/ui/CTavroEditorView.h"

namespace tavro {
namespace {

// A drag reaches its end through this many moves.
constexpr int kDragMoves = 8;
// The longest a gesture waits for its queued events.
constexpr int kGestureWaitMs = 5000;

// A step's point in the viewport's pixels.
bool ViewPoint(CTavroEditorView *view, const ScreenshotPoint &p, QPoint *out, std::string *error) {
    if (p.page == 0) {
        *out = QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
        return true;
    }
    CPDFBook *book = view->core().book();
    if (!book || !book->IsOpen() || p.page > book->m_pageCount) {
        *error = "page " + std::to_string(p.page) + " is not in the document";
        return false;
    }
    const BookPoint d = book->PagePointToDevice(p.page, float(p.x), float(p.y));
    *out = QPoint(d.x, d.y);
    return true;
}

// A press (or a double click's second press) whose moves and release
// may have to come from inside the mouse loop the press runs: they are
// queued first and given before the step ends.
void Gesture(QWidget *surface, const std::function<void()> &press, const std::function<void()> &rest) {
    bool done = false;
    QTimer::singleShot(0, surface, [&] {
        rest();
        done = true;
    });
    press();
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < kGestureWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The widget a real press at the surface's point would reach (a child
// window over the view, such as the pen's), the points mapped into it.
QWidget *Under(QWidget *surface, QPoint *at, QPoint *to = nullptr) {
    QWidget *child = surface->childAt(*at);
    if (!child) return surface;
    const QPoint origin = child->mapFrom(surface, QPoint(0, 0));
    *at += origin;
    if (to) *to += origin;
    return child;
}

void Click(QWidget *surface, QPoint at) {
    Gesture(
        surface, [&] { QTest::mousePress(surface, Qt::LeftButton, {}, at); },
        [&] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
}

void DoubleClick(QWidget *surface, QPoint at) {
    Click(surface, at);
    Gesture(
        surface,
        [&] {
            QMouseEvent second(QEvent::MouseButtonDblClick, at, surface->mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, {});
            QApplication::sendEvent(surface, &second);
        },
        [&] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
}

void Drag(QWidget *surface, QPoint from, QPoint to) {
    Gesture(
        surface, [&] { QTest::mousePress(surface, Qt::LeftButton, {}, from); },
        [&] {
            for (int i = 1; i <= kDragMoves; ++i) QTest::mouseMove(surface, from + (to - from) * i / kDragMoves);
            QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        });
}

bool Key(CTavroEditorView *view, const std::string &text, std::string *error) {
    const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown) {
        *error = "--key: \"" + text + "\" is not a key Qt knows";
        return false;
    }
    view->window()->activateWindow();
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
    QTest::keyClick(target, seq[0].key(), seq[0].keyboardModifiers());
    return true;
}

// Key presses of each character to the focused widget; "\n" (the two
// characters, or a line break) is Enter.
void Type(CTavroEditorView *view, const std::string &text) {
    view->window()->activateWindow();
    const QString all = QString::fromStdString(text);
    for (int i = 0; i < all.size(); ++i) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        const bool escapedBreak = all[i] == '\\' && i + 1 < all.size() && all[i + 1] == 'n';
        if (escapedBreak || all[i] == '\n') {
            i += escapedBreak ? 1 : 0;
            QTest::keyClick(target, Qt::Key_Return);
            continue;
        }
        const int n = all[i].isHighSurrogate() && i + 1 < all.size() ? 2 : 1;
        const QString c = all.mid(i, n);
        i += n - 1;
        const int key = c.size() == 1 && c[0].unicode() < 0x80 ? QKeySequence(c.toUpper())[0].key() : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, c);
        QApplication::sendEvent(target, &release);
    }
}

// Each character composed (a pre-edit) and then committed, as an input
// method gives Korean syllables.
void Ime(CTavroEditorView *view, const std::string &text) {
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
    const QString all = QString::fromStdString(text);
    for (int i = 0; i < all.size(); ++i) {
        const int n = all[i].isHighSurrogate() && i + 1 < all.size() ? 2 : 1;
        const QString c = all.mid(i, n);
        i += n - 1;
        QInputMethodEvent preedit(c, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, c.size(), 1)});
        QApplication::sendEvent(target, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(c);
        QApplication::sendEvent(target, &commit);
    }
}

}  // namespace

bool RunScreenshotInput(CTavroEditorView *view, const ScreenshotStep &step, std::string *error) {
    using Kind = ScreenshotStep::Kind;
    if (!view) {
        *error = "there is no page view";
        return false;
    }
    QWidget *surface = view->viewport();
    QPoint at, to;
    switch (step.kind) {
        case Kind::Click:
            if (!ViewPoint(view, step.point, &at, error)) return false;
            surface = Under(surface, &at);
            Click(surface, at);
            return true;
        case Kind::DoubleClick:
            if (!ViewPoint(view, step.point, &at, error)) return false;
            DoubleClick(surface, at);
            return true;
        case Kind::Drag:
            if (!ViewPoint(view, step.point, &at, error) || !ViewPoint(view, step.to, &to, error)) return false;
            surface = Under(surface, &at, &to);
            Drag(surface, at, to);
            return true;
        case Kind::Key: return Key(view, step.text, error);
        case Kind::Type: Type(view, step.text); return true;
        case Kind::Ime: Ime(view, step.text); return true;
        default: break;
    }
    *error = "not an input step";
    return false;
}

}  // namespace tavro

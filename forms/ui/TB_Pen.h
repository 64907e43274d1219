#pragma once
// The pen input window: a child of the page view's viewport over a pen
// field's writing area. It collects strokes from the mouse and the tablet
// (with pressure) while it or one of its buttons has the focus, keeps them
// as our stroke list, and hands them over drawn on a white bitmap of its
// client size. "Delete" clears the drawing and tells the view (208);
// Enter, "Insert" and the focus leaving the window and its buttons commit
// (209), and "Insert" then asks the view to fit the width.
#include <QWidget>
#include <memory>
#include <string>

#include "forms/pen/CInkData.h"
#include "forms/pen/PenWindow.h"

class QPushButton;

namespace plat {
class Window;
}

class TB_Pen : public QWidget {
public:
    // The command ids of the two buttons.
    static constexpr int kDeleteId = 40017;
    static constexpr int kInsertId = 40018;

    // view: the page view's window, which gets the notifications.
    TB_Pen(plat::Window *view, QWidget *parent);
    ~TB_Pen() override;

    void SetText(const std::u16string &text) { m_text = text; }
    const std::u16string &GetText() const { return m_text; }
    bool EnableInk(bool on);
    bool IsCollecting() const { return m_collecting; }
    // The strokes in their saved form; false when there are none.
    bool SaveInk(CInkData *ink) const;
    // The saved strokes drawn on a white bitmap of the client size; the
    // window holds no stroke afterwards.
    std::unique_ptr<plat::Bitmap> DrawInk(const CInkData *ink);
    void LayoutButtons();
    float GetPenWidth() const { return m_penWidth; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *insertButton() const { return m_insert; }
    const tavro::InkStrokes &strokes() const { return m_strokes; }

    // What tavro::PenWindow asks of it (the program's pen windows are
    // these behind a guard, as the view's widget owns them too).
    void Open(const plat::ui::Rect &area, float penWidth);
    void Move(const plat::ui::Rect &area);
    void Hide();
    bool IsOpen() const;
    std::u16string GetInkList() const { return m_text; }
    void SetInkList(const std::u16string &list) { m_text = list; }
    // The drawing on a white bitmap of the client size, null when nothing
    // was drawn; the window holds no stroke afterwards.
    std::unique_ptr<plat::Bitmap> RenderInkBitmap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnDelete();
    void OnInsert();
    // The focus went to f: a commit unless f is this window or a button.
    void FocusLeftFor(QWidget *f);
    void Notify(uint32_t code);
    void AddPoint(QPointF at, float pressure, bool begin);

    plat::Window *m_view;
    std::u16string m_text;
    uint32_t m_inkColor = 0;  // black, 0x00BBGGRR
    float m_penWidth;
    QPushButton *m_delete = nullptr;
    QPushButton *m_insert = nullptr;
    bool m_collecting = false;
    bool m_drawing = false;
    tavro::InkStrokes m_strokes;
};

namespace tavro {

// The program's pen windows: children of the view's widget.
void InstallPenWindows();

}  // namespace tavro

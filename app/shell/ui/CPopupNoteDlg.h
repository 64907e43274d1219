#pragma once
// The pop-up note window: an annotation's note (its Contents with subject,
// author and date, or its talk entry's) shown and edited over the page
// view. Template 344 is a child of the view's viewport drawn at alpha 220
// (the annotation layer's live note, and the hidden window whose picture
// becomes the note's snapshot); template 345 a frameless top-level tool
// window at the same opacity (the annotation pane's reply editor).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/CImageCommandMap.h"
#include "shell/ui/CDialogSK.h"

class CPDFBook;
class CTavroAnnotation;
class QPlainTextEdit;

namespace plat {
class Window;
}
namespace tavro {
class QtImageMapWindow;
}

class CPopupNoteDlg : public CDialogSK {
public:
    static constexpr int kTemplateNote = 344;
    static constexpr int kTemplateReply = 345;
    // The window's commands.
    static constexpr int kCmdShowAnnotList = 33005;
    static constexpr int kCmdCancelModification = 33007;
    static constexpr int kCmdAddReply = 33010;

    // A copy of the annotation's popup state: open value, top-left in page
    // space, size in 96-dpi pixels.
    struct PopupGeometry {
        int open = 0;
        double x = 0, y = 0;
        int width = 0, height = 0;
    };

    CPopupNoteDlg(QWidget *parent, int templateId);
    ~CPopupNoteDlg() override;

    // Set by the creator before OnInitDialog.
    CTavroAnnotation *annotation = nullptr;
    CPDFBook *book = nullptr;
    std::u16string talkKey;
    int objectNumber = 0;
    bool liveEdit = false;
    bool readOnly = false;
    bool replyMode = false;
    bool listEditor = false;
    // Reply mode: closing and losing the focus ask this of the owner (its
    // "Close Reply").
    std::function<void()> ownerClose;

    // Size, buttons, texts, the read-only rule, the layout and the caret.
    bool OnInitDialog();
    // Place and size from the annotation's popup state (not in reply mode).
    void SyncFromAnnotation();
    // A fresh snapshot into the annotation, and the window's place and size
    // into the copy: 1 when they differ from the annotation's, 0 when equal,
    // -1 without window, view or annotation, or for the pane's editor.
    int SyncToAnnotation();
    // The edit's text with CR LF and lone CR as LF.
    std::u16string GetNoteText() const;
    static std::u16string NormalizeBreaks(const std::u16string &text);
    // The window as it paints itself, its note text drawn in; null before
    // the edit exists.
    std::unique_ptr<plat::Bitmap> CaptureSnapshot();
    void UpdateTexts();
    void LayoutControls();

    QPlainTextEdit *edit() const { return m_edit; }
    bool IsReadOnly() const { return m_readOnly; }
    bool Moved() const { return m_moved; }
    const PopupGeometry &Geometry() const { return m_geometry; }
    // The header's text colour (white on dark notes).
    QColor HeaderTextColor() const;
    // Draws the note in the colour (0x00BBGGRR), its header text to match.
    void SetNoteColor(uint32_t color);
    CImageCommandMap &CommandMap() { return *m_map; }
    // The window's commands as the menus and buttons run them.
    void OnCommand(int id);
    // Its owner is done with it: hidden without ending anything again, and
    // deleted once the event in progress is over.
    void Dismiss();

protected:
    void FinishPaint(QImage &buffer) override;
    void OnMoving(tavro::SkinRect *rect) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Close, Cancel and lost activation: the owner's Close Reply, the
    // layer's close, or the window deletes itself.
    void EndWindow();
    void EditLostFocus();
    void PostToView(int kind);
    int IndexInManager() const;
    int ViewDpi() const;
    plat::Window *ViewWindow() const;
    QPoint GlobalTopLeft() const;

    std::unique_ptr<tavro::QtImageMapWindow> m_mapWindow;
    std::unique_ptr<CImageCommandMap> m_map;
    QPlainTextEdit *m_edit;
    PopupGeometry m_geometry;
    std::u16string m_title, m_author, m_date;
    bool m_readOnly = false;
    bool m_snapshot = false;
    bool m_moved = false;
    // The colour given after opening, -1 none (the annotation's then).
    int64_t m_noteColor = -1;
    bool m_ending = false;
    bool m_wasActive = false;
    // A resize from a corner: the corner and where it started.
    int m_sizing = 0;
    QPoint m_sizeGrab;
    QRect m_sizeFrom;
};

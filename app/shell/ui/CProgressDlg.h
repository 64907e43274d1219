#pragma once
// The progress box of downloads and long edits: a title, a message line, a
// bar and a Cancel button, in the standard look, the look of the current
// skin's progress-box sub-skin, or the built-in skin when that sub-skin is
// named but does not load. While it shows it is application-modal and, when
// cancellable, SetProgress runs the toolkit's events, so only the box takes
// input.
#include <QPointer>
#include <memory>
#include <string>

#include "shell/ui/CDialogSK.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace plat {
class Progress;
}

namespace tavro {
class QtImageMapWindow;
}

class CProgressDlg : public CDialogSK {
public:
    enum class Look { Standard, Skinned, BuiltIn };
    // Control and command ids of the box.
    static constexpr int kCancelId = 2;
    static constexpr int kTitleId = 1011;
    static constexpr int kMessageId = 1018;
    static constexpr int kProgressId = 1122;

    explicit CProgressDlg(QWidget *parent = nullptr);
    ~CProgressDlg() override;

    void SetTitle(const std::string &title) { m_title = title; }
    void SetCancellable(bool cancellable) { m_cancellable = cancellable; }
    // Builds the look; ShowProgressBox calls it before showing the box.
    bool OnInitDialog();

    // Stores the percent, shows it, places the box again and, when
    // cancellable, runs waiting events; true while not cancelled.
    bool SetProgress(int position, int range);
    void SetMessage(const std::string &text);
    // Makes the box cancellable (and pumping); a caption renames the
    // standard Cancel button.
    void EnableCancel(const char *caption);
    void SetPlacement(QWidget *reference, int hAlign, int vAlign, int offsetX = 0, int offsetY = 0);
    // Escape, Cancel and the skinned cancel button: only when cancellable.
    void OnCancel();

    bool IsCancelled() const { return m_cancelled; }
    bool IsCancellable() const { return m_cancellable; }
    int Percent() const { return m_percent; }
    Look GetLook() const { return m_look; }
    CImageCommandMap *Map() const { return m_map.get(); }

    // How many progress boxes are showing: commands that would start a
    // second long operation wait for none.
    static int ShownCount();

    // The command id a progress-box skin gives a name.
    static uintptr_t CommandId(const std::string &name);

protected:
    void FinishPaint(QImage &buffer) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadSkinnedLook();
    void buildStandardLook();
    void onCommand(uintptr_t id);
    void place();
    CImageCommandButton *button(int id) const;

    std::string m_title;
    bool m_cancellable = true;
    bool m_cancelled = false;
    int m_percent = 0;
    std::string m_skinFile;
    Look m_look = Look::Standard;
    std::unique_ptr<tavro::QtImageMapWindow> m_mapWindow;
    std::unique_ptr<CImageCommandMap> m_map;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPointer<QWidget> m_placeAt;
    int m_hAlign = 0, m_vAlign = 0, m_offsetX = 0, m_offsetY = 0;
    bool m_counted = false;
};

// The five functions callers use; each takes a null box.
std::unique_ptr<CProgressDlg> ShowProgressBox(const std::string &title, QWidget *parent, bool cancellable);
void SetProgressMessage(CProgressDlg *box, const std::string &text);
void SetProgressPosition(CProgressDlg *box, int position, int range);
void SetProgressPlacement(CProgressDlg *box, QWidget *reference, int hAlign, int vAlign);
// True for a null box, so that loops end.
bool IsProgressCancelled(const CProgressDlg *box);

namespace tavro {

// The window seam's progress prompt over the progress box.
std::unique_ptr<plat::Progress> BeginSkinnedProgress(QWidget *parent, const std::string &title, bool cancellable);

}  // namespace tavro

#pragma once
// The base of the program's resizable dialogs that follow the main frame's
// look: the theme number selects one of the frame's colour sets, and the
// placement is kept under the dialog's name between runs.
#include <QDialog>
#include <QString>

namespace tavro {

class CXTPStyleDialog : public QDialog {
public:
    // An empty placement name keeps no placement.
    explicit CXTPStyleDialog(QWidget *parent = nullptr, QString placementName = QString());
    ~CXTPStyleDialog() override;

    int theme() const { return theme_; }
    // The look index applied last; -1 while the default look holds.
    int appliedLook() const { return appliedLook_; }
    // Stores the number, takes the controls' values into the dialog's
    // members, applies the theme and the controls' own; returns 1.
    virtual int SetTheme(int theme, int ignored);
    // The theme number's look on the dialog; other numbers keep the look.
    void ApplyTheme();

protected:
    // Runs once, when the dialog is first shown: the stored placement, then
    // (when the main frame is the application's window) its theme.
    virtual bool OnInitDialog();
    // Each dialog gives its own controls the theme.
    virtual void ApplyControlTheme() = 0;
    // The controls' values into the members (save) or back.
    virtual void UpdateData(bool /*save*/) {}
    // Places the dialog as the profile stored under this name, kept on a
    // screen; nothing when none is stored.
    void ApplyStoredPlacement(const QString &name);

    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QString placementName_;
    int theme_ = 0;
    int appliedLook_ = -1;
    bool initialised_ = false;
};

}  // namespace tavro

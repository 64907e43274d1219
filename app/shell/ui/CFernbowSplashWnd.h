#pragma once
// The start-up splash: a frameless picture window centred on
// the primary screen with one progress line. It repaints at once on a new
// text (the user-interface thread is busy building the frame), closes on a
// click or on its close timer, and ignores close requests.
#include <QImage>
#include <QWidget>

namespace tavro {

class CFernbowSplashWnd : public QWidget {
public:
    explicit CFernbowSplashWnd(QWidget *owner);
    ~CFernbowSplashWnd() override;

    // The process's splash, null when there is none.
    static CFernbowSplashWnd *current();
    // Creates and shows the process's splash.
    static CFernbowSplashWnd *CreateSplash(QWidget *owner);
    // Hides and deletes the process's splash.
    static void DestroySplash();
    // The progress text of a string id; nothing without a splash.
    static void ShowSplashProgress(int stringId);

    void SetSplashText(const QString &text);
    QString text() const { return text_; }
    // Closes the splash after `ms` (the frame's one-second timer 41019).
    void startCloseTimer(int ms);
    int paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void closeSplash();

    QImage picture_;
    QString text_ = QStringLiteral("Initializing ...");
    int closeTimer_ = 0;
    int paints_ = 0;
};

// The splash picture (bitmap 559 until the skins give their logo).
QImage SplashPicture();

}  // namespace tavro

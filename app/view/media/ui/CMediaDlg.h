#pragma once
// The floating or full-screen window of a media player: sized from the
// settings, frameless with a drawn close box when it has no title bar, of
// fixed size when not resizable. Its players' events go on to the owner;
// closing it (close box, Escape, the window's own close) posts
// DOC_EVENT_MEDIA_STOP with the player's media id to the owner once.
#include <QDialog>
#include <memory>

#include "ui/qt/QtWindow.h"
#include "view/media/MediaWindow.h"

class CMediaDlg : public QDialog, public IMediaWindow {
    Q_OBJECT
public:
    // The close box: a square this size, its left edge this far from the
    // right edge and its top this far below the top.
    static constexpr int kCloseBox = 16;
    static constexpr int kCloseBoxRight = 18;
    static constexpr int kCloseBoxTop = 2;

    CMediaDlg(const MediaWindowOptions &options, QWidget *ownerWidget);
    ~CMediaDlg() override;

    plat::Window *Host() override { return &host_; }
    void SetPlayer(IMediaPlayer *player) override { player_ = player; }
    void PositionWindow(int code, const plat::ui::Rect &anchor) override;
    void Show() override;

    QRect CloseBoxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Posts the stop to the owner and forgets the player.
    void AskOwnerToStop();
    intptr_t OnDocEvent(uint32_t code, intptr_t arg);
    bool HasCloseBox() const { return !options_.titleBar && !options_.fullScreen; }

    MediaWindowOptions options_;
    plat::QtWindow host_;
    IMediaPlayer *player_ = nullptr;
    QWidget *closeBox_ = nullptr;  // a child, when there is no title bar
};

namespace tavro {
// Makes CMediaDlg the program's media window.
void InstallMediaWindows();
}  // namespace tavro

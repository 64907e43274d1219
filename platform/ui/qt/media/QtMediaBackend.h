#pragma once
// The media backend over Qt Multimedia: a QMediaPlayer with a QAudioOutput,
// whose video frames reach a QVideoSink and are painted by a widget of
// ours in the host window, so that grabs show them.
#include <QImage>
#include <QWidget>
#include <memory>

#include "ui/core/MediaBackend.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

namespace plat {

// Paints the newest frame over the whole widget on a black ground, with
// the control strip below when it is shown.
class MediaVideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit MediaVideoWidget(QWidget *parent);
    void setFrame(const QImage &frame);
    void setControlsHeight(int pixels);
    const QImage &frame() const { return frame_; }

signals:
    void playClicked();
    void pauseClicked();
    void stopClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage frame_;
    int controlsHeight_ = 0;
};

class QtMediaBackend : public MediaBackend {
public:
    // parent: where the video surface lives (may be null: sound only).
    explicit QtMediaBackend(QWidget *parent);
    ~QtMediaBackend() override;

    void setUrl(const std::string &url) override;
    std::string url() const override { return url_; }
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    void setPosition(double seconds) override;
    double position() const override;
    double duration() const override;
    void setVolume(int percent) override;
    int volume() const override;
    void setGeometry(const ui::Rect &rect) override;
    ui::Rect geometry() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void showControls() override;

    MediaVideoWidget *surface() const { return surface_; }

private:
    std::string url_;
    bool opened_ = false;    // Opened told for this address
    bool stopping_ = false;  // a stop was asked for and is not told yet
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QVideoSink> sink_;
    MediaVideoWidget *surface_ = nullptr;  // owned by its parent widget, deleted here
};

// Installs QtMediaBackend, linked in, as the backend of every player; a host
// that is a QtWindow gets the video surface in its painting widget (the
// program installs it from its module instead: InstallQtMediaModule).
void InstallQtMediaBackend();

}  // namespace plat

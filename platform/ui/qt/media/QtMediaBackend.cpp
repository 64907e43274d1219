#include "ui/qt/media/QtMediaBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

#include "ui/qt/QtMediaModule.h"

namespace plat {

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr int kPercent = 100;
// The control strip's three buttons, each a square of the strip's height
// at most, from the left.
constexpr int kControlButtons = 3;
constexpr int kControlButtonWidth = 40;
const QColor kStripColor(48, 48, 48);
const QColor kGlyphColor(230, 230, 230);

QUrl UrlOf(const std::string &text) {
    const QString s = QString::fromStdString(text);
    if (s.startsWith('/')) return QUrl::fromLocalFile(s);
    return QUrl(s);
}

}  // namespace

MediaVideoWidget::MediaVideoWidget(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void MediaVideoWidget::setFrame(const QImage &frame) {
    frame_ = frame;
    update();
}

void MediaVideoWidget::setControlsHeight(int pixels) {
    controlsHeight_ = pixels;
    update();
}

void MediaVideoWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect picture(0, 0, width(), std::max(0, height() - controlsHeight_));
    painter.fillRect(picture, Qt::black);
    if (!frame_.isNull()) painter.drawImage(picture, frame_);
    if (controlsHeight_ <= 0) return;
    const QRect strip(0, picture.bottom() + 1, width(), controlsHeight_);
    painter.fillRect(strip, kStripColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyphColor);
    const int glyph = std::min(controlsHeight_, kControlButtonWidth) / 3;
    for (int i = 0; i < kControlButtons; ++i) {
        const QPoint c(i * kControlButtonWidth + kControlButtonWidth / 2, strip.center().y());
        if (i == 0) {
            const QPoint play[3] = {c + QPoint(-glyph / 2, -glyph), c + QPoint(-glyph / 2, glyph),
                                    c + QPoint(glyph, 0)};
            painter.drawPolygon(play, 3);
        } else if (i == 1) {
            painter.drawRect(c.x() - glyph / 2 - 2, c.y() - glyph, glyph / 2, glyph * 2);
            painter.drawRect(c.x() + 2, c.y() - glyph, glyph / 2, glyph * 2);
        } else {
            painter.drawRect(c.x() - glyph, c.y() - glyph, glyph * 2, glyph * 2);
        }
    }
}

void MediaVideoWidget::mousePressEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    if (controlsHeight_ <= 0 || p.y() < height() - controlsHeight_) return;
    switch (p.x() / kControlButtonWidth) {
        case 0: emit playClicked(); break;
        case 1: emit pauseClicked(); break;
        case 2: emit stopClicked(); break;
        default: break;
    }
}

QtMediaBackend::QtMediaBackend(QWidget *parent)
    : player_(std::make_unique<QMediaPlayer>()), audio_(std::make_unique<QAudioOutput>()),
      sink_(std::make_unique<QVideoSink>()) {
    player_->setAudioOutput(audio_.get());
    player_->setVideoSink(sink_.get());
    if (parent) {
        surface_ = new MediaVideoWidget(parent);
        surface_->hide();
        QObject::connect(surface_, &MediaVideoWidget::playClicked, player_.get(), &QMediaPlayer::play);
        QObject::connect(surface_, &MediaVideoWidget::pauseClicked, player_.get(), &QMediaPlayer::pause);
        QObject::connect(surface_, &MediaVideoWidget::stopClicked, player_.get(), [this] { stop(); });
    }
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, player_.get(), [this](const QVideoFrame &frame) {
        if (surface_ && frame.isValid()) surface_->setFrame(frame.toImage());
    });
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         // Loaded again when an ended media plays again: told once.
                         if (status == QMediaPlayer::LoadedMedia && !opened_) {
                             opened_ = true;
                             notify(MediaEvent::Opened);
                         }
                         if (status == QMediaPlayer::EndOfMedia) notify(MediaEvent::Ended);
                         if (status == QMediaPlayer::InvalidMedia) notify(MediaEvent::Error);
                     });
    QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, player_.get(),
                     [this](QMediaPlayer::PlaybackState state) {
                         if (state == QMediaPlayer::PlayingState) notify(MediaEvent::Playing);
                         // Only a stop asked for is told: the end of the
                         // media is its own event.
                         if (state == QMediaPlayer::StoppedState && stopping_) {
                             stopping_ = false;
                             notify(MediaEvent::Stopped);
                         }
                     });
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                     [this](QMediaPlayer::Error error, const QString &) {
                         if (error != QMediaPlayer::NoError) notify(MediaEvent::Error);
                     });
}

QtMediaBackend::~QtMediaBackend() {
    // No event reaches the owner while the player goes.
    setListener(nullptr);
    QObject::disconnect(player_.get(), nullptr, nullptr, nullptr);
    player_->stop();
    delete surface_;
}

void QtMediaBackend::setUrl(const std::string &url) {
    url_ = url;
    opened_ = false;
    stopping_ = player_->playbackState() != QMediaPlayer::StoppedState;
    player_->setSource(url.empty() ? QUrl() : UrlOf(url));
}

void QtMediaBackend::play() { player_->play(); }
void QtMediaBackend::pause() { player_->pause(); }
void QtMediaBackend::stop() {
    stopping_ = player_->playbackState() != QMediaPlayer::StoppedState;
    player_->stop();
}
bool QtMediaBackend::isPlaying() const { return player_->playbackState() == QMediaPlayer::PlayingState; }

void QtMediaBackend::setPosition(double seconds) {
    player_->setPosition(qint64(std::llround(std::max(0.0, seconds) * kMillisecondsPerSecond)));
}

double QtMediaBackend::position() const { return double(player_->position()) / kMillisecondsPerSecond; }

double QtMediaBackend::duration() const {
    const qint64 ms = player_->duration();
    return ms > 0 ? double(ms) / kMillisecondsPerSecond : -1.0;
}

void QtMediaBackend::setVolume(int percent) { audio_->setVolume(float(std::clamp(percent, 0, kPercent)) / kPercent); }

int QtMediaBackend::volume() const { return int(std::lround(audio_->volume() * kPercent)); }

void QtMediaBackend::setGeometry(const ui::Rect &rect) {
    if (surface_) surface_->setGeometry(rect.left, rect.top, rect.width(), rect.height());
}

ui::Rect QtMediaBackend::geometry() const {
    if (!surface_) return {};
    const QRect g = surface_->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void QtMediaBackend::setVisible(bool visible) {
    if (!surface_) return;
    // Its place among its siblings stays: a window may draw over it.
    surface_->setVisible(visible);
}

bool QtMediaBackend::isVisible() const { return surface_ && surface_->isVisible(); }

void QtMediaBackend::showControls() {
    constexpr int kControlsStrip = 65;
    if (surface_) surface_->setControlsHeight(kControlsStrip);
}

void InstallQtMediaBackend() {
    InstallMediaBackendFactory([](Window *host) -> std::unique_ptr<MediaBackend> {
        return std::make_unique<QtMediaBackend>(MediaSurfaceParent(host));
    });
}

}  // namespace plat

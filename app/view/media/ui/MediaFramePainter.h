#pragma once
// A player's current frame (DrawFrame on the GDI+ layer) as a picture for
// a Qt window.
#include <QImage>
#include <QSize>

class IMediaPlayer;

QImage PaintPlayerFrame(IMediaPlayer *player, const QSize &size);

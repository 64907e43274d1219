#pragma once
// plat::Image to QImage and back (both premultiplied 32-bit ARGB).
#include "ui/core/Image.h"

#include <QImage>

namespace plat {

QImage ToQImage(const Image &image);  // a deep copy
Image FromQImage(const QImage &image);

}  // namespace plat

// libTavroMedia.so: the Qt Multimedia backend, made for the program's
// players through the one function the module exports.
#include "ui/qt/QtMediaModule.h"
#include "ui/qt/media/QtMediaBackend.h"

// Of the type plat::MediaModuleFactory; the caller owns the backend.
extern "C" __attribute__((visibility("default"))) plat::MediaBackend *TAVRO_CreateMediaBackend(QWidget *parent) {
    return new plat::QtMediaBackend(parent);
}

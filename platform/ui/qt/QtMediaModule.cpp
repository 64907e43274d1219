#include "ui/qt/QtMediaModule.h"

#include <QAbstractScrollArea>
#include <memory>
#include <mutex>

#include "ui/core/MediaBackend.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Services.h"
#include "ui/qt/QtWindow.h"

namespace plat {

QWidget *MediaSurfaceParent(Window *host) {
    auto *qt = dynamic_cast<QtWindow *>(host);
    QWidget *widget = qt ? qt->widget() : nullptr;
    // A scrolled view paints in its viewport; the picture goes there.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) widget = area->viewport();
    return widget;
}

namespace {

// Null when the module cannot be loaded or lacks its function (tried again
// at the next player). Once found, kept for the life of the process:
// players may live to its end.
MediaModuleFactory LoadMediaModule() {
    static std::mutex lock;
    static MediaModuleFactory factory = nullptr;
    std::lock_guard<std::mutex> hold(lock);
    if (factory) return factory;
    ModuleLoader *loader = services().modules;
    std::unique_ptr<Module> module = loader ? loader->load(kMediaModuleFile) : nullptr;
    if (!module) return nullptr;
    factory = reinterpret_cast<MediaModuleFactory>(module->symbol(kMediaModuleFactory));
    if (factory) module.release();
    return factory;
}

}  // namespace

void InstallQtMediaModule() {
    InstallMediaBackendFactory([](Window *host) -> std::unique_ptr<MediaBackend> {
        const MediaModuleFactory create = LoadMediaModule();
        return create ? std::unique_ptr<MediaBackend>(create(MediaSurfaceParent(host))) : nullptr;
    });
}

}  // namespace plat

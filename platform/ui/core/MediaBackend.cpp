#include "ui/core/MediaBackend.h"

namespace plat {

namespace {
MediaBackendFactory &Factory() {
    static MediaBackendFactory factory;
    return factory;
}
}  // namespace

void InstallMediaBackendFactory(MediaBackendFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<MediaBackend> CreateMediaBackend(Window *host) { return Factory() ? Factory()(host) : nullptr; }

}  // namespace plat

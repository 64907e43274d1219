#include "ui/qt/QtServices.h"

#include <QGuiApplication>
#include <QScreen>

namespace plat {

QtServices::QtServices(std::string profilePath, ProfileReporter reporter)
    : profile(profilePath.empty() ? DefaultProfilePath() : std::move(profilePath), std::move(reporter)) {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        SetScreenMetrics({int(screen->logicalDotsPerInchX()), screen->geometry().width(), screen->geometry().height()});
}

Services QtServices::services(HttpClient *http) {
    return Services{&timers, &clipboard, &prompt, &launcher, &modules, &printers, http, &profile};
}

}  // namespace plat

#include "ui/qt/QtServices.h"

namespace plat {

QtServices::QtServices(std::string profilePath, ProfileReporter reporter)
    : profile(profilePath.empty() ? DefaultProfilePath() : std::move(profilePath), std::move(reporter)) {}

Services QtServices::services(HttpClient *http) {
    return Services{&timers, &clipboard, &prompt, &launcher, &modules, &printers, http, &profile};
}

}  // namespace plat

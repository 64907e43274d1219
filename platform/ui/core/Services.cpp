#include "ui/core/Services.h"

namespace plat {
namespace {

Services installedServices;
ScreenMetrics installedScreen;

}  // namespace

const Services &services() { return installedServices; }
void InstallServices(const Services &s) { installedServices = s; }
const ScreenMetrics &screenMetrics() { return installedScreen; }
void SetScreenMetrics(const ScreenMetrics &metrics) { installedScreen = metrics; }

}  // namespace plat

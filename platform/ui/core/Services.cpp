#include "ui/core/Services.h"

namespace plat {
namespace {

Services installedServices;

}  // namespace

const Services &services() { return installedServices; }
void InstallServices(const Services &s) { installedServices = s; }

}  // namespace plat

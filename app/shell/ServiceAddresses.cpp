#include "shell/ServiceAddresses.h"

#include "shell/DeploymentAddresses.h"
#include "shell/ShellFolders.h"
#include "ui/core/Profile.h"
#include "ui/core/Services.h"

namespace tavro {

ServiceAddresses OverrideAddresses(ServiceAddresses base, const ServiceAddresses &over) {
    if (!over.service.empty()) base.service = over.service;
    if (!over.adList.empty()) base.adList = over.adList;
    return base;
}

ServiceAddresses ConfiguredServiceAddresses() {
    ServiceAddresses deployed{DeploymentAddress(DeployedAddress::ContentService),
                              DeploymentAddress(DeployedAddress::AdvertisementList)};
    ServiceAddresses user;
    if (plat::Profile *profile = plat::services().profile) {
        const std::string key = plat::SettingsKeyPath(kProfileName);
        plat::ReadString(*profile, key, "ServiceAddress", &user.service);
        plat::ReadString(*profile, key, "AdListAddress", &user.adList);
    }
    return OverrideAddresses(deployed, user);
}

}  // namespace tavro

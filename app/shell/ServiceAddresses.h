#pragma once
// Where the content service is: the deployment's addresses, which a user's
// profile values "Settings"/"ServiceAddress" and "Settings"/"AdListAddress"
// override, and a developer's run overrides again. Empty: no service, so
// nothing is requested.
#include <string>

namespace tavro {

struct ServiceAddresses {
    std::string service;  // the base address of the service's requests
    std::string adList;   // the advertisement list
};

// Each field of over that is not empty replaces the one of base.
ServiceAddresses OverrideAddresses(ServiceAddresses base, const ServiceAddresses &over);
// The deployment's addresses under the profile's.
ServiceAddresses ConfiguredServiceAddresses();

}  // namespace tavro

#pragma once
// The web addresses a deployment gives the program (CMake cache entries
// TAVRO_ADDRESS_*, written into the build; empty by default). A command
// whose address is empty is disabled.
#include <string>

namespace tavro {

enum class DeployedAddress {
    SignedDocumentArticle,  // "Detail Information" of the signed-document bar (35001)
    CustomerInquiry,        // 604
    UserTips,               // 700
    MakerHome,              // 267
    ProductHome,            // 268
    Manual,                 // 703
    EventPage,              // the event notice's page (https only)
    UpdateInformation,      // handed to the outside updater
    ContentService,         // the content service's base address (https only)
    AdvertisementList,      // the advertisement list (https only)
};

std::string DeploymentAddress(DeployedAddress which);

// The address a command opens, or nothing for a command without one.
bool CommandAddress(int command, DeployedAddress *which);

}  // namespace tavro

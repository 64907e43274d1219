#include "book/OutsideRequest.h"

#include "ui/core/Services.h"
#include "ui/core/UserGesture.h"

namespace tavro {

plat::Answer AskOutsideRequest(const std::string &text, plat::Buttons buttons, plat::Icon icon) {
    const plat::Answer refused = buttons == plat::Buttons::YesNo ? plat::Answer::No : plat::Answer::Cancel;
    if (!plat::TakeUserGesture()) return refused;
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return refused;
    plat::MessageBoxRequest request;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    if (buttons == plat::Buttons::YesNo) request.defaultButton = 1;
    const plat::Answer answer = prompt->messageBox(request);
    plat::SpendUserGesture();
    return answer;
}

bool TakeOutsideRequest() { return plat::TakeUserGesture(); }

}  // namespace tavro

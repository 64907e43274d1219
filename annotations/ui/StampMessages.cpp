#include "annotations/ui/StampMessages.h"

#include "tavro/ResourceStrings.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {

const char *StampString(int id) {
    const char *text = FindResourceString(id);
    return text ? text : "";
}

void ShowStampWarning(int textId, int captionId) {
    constexpr unsigned kWarningOk = 0x30;  // MB_OK | MB_ICONWARNING
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(StampString(textId), StampString(captionId), kWarningOk);
}

}  // namespace tavro

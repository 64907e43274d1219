#include "ui/core/Prompt.h"

namespace plat {
namespace {

constexpr unsigned kButtonsMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kDefaultButtonMask = 0xF00;
constexpr unsigned kDefaultButtonShift = 8;
constexpr unsigned kLastButtons = static_cast<unsigned>(Buttons::RetryCancel);
constexpr unsigned kLastIcon = static_cast<unsigned>(Icon::Information);

}  // namespace

MessageBoxRequest MessageBoxFromFlags(std::string text, std::string caption, unsigned flags) {
    MessageBoxRequest request;
    request.text = std::move(text);
    request.caption = std::move(caption);
    const unsigned buttons = flags & kButtonsMask;
    request.buttons = buttons <= kLastButtons ? static_cast<Buttons>(buttons) : Buttons::Ok;
    const unsigned icon = flags & kIconMask;
    request.icon = icon <= kLastIcon ? static_cast<Icon>(icon) : Icon::None;
    request.defaultButton = static_cast<int>((flags & kDefaultButtonMask) >> kDefaultButtonShift);
    return request;
}

}  // namespace plat

#include "ui/core/WindowPlacement.h"

#include "ui/core/Profile.h"
#include "ui/core/Services.h"

namespace plat {

namespace {

constexpr int kFields = 11;
const char kPlacementValue[] = "WindowPlacement";

void Put(std::vector<uint8_t> &out, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(u >> shift));
}

int32_t Get(const std::vector<uint8_t> &in, size_t field) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = u << 8 | in[field * 4 + size_t(i)];
    return int32_t(u);
}

}  // namespace

std::vector<uint8_t> EncodeWindowPlacement(const WindowPlacement &p) {
    std::vector<uint8_t> out;
    for (int32_t v : {int32_t(kWindowPlacementBytes), p.flags, p.showCommand, p.minX, p.minY, p.maxX, p.maxY, p.left,
                      p.top, p.right, p.bottom})
        Put(out, v);
    return out;
}

std::optional<WindowPlacement> DecodeWindowPlacement(const std::vector<uint8_t> &bytes) {
    if (bytes.size() != kWindowPlacementBytes || Get(bytes, 0) != int32_t(kWindowPlacementBytes)) return std::nullopt;
    WindowPlacement p;
    int32_t *fields[kFields - 1] = {&p.flags, &p.showCommand, &p.minX, &p.minY,  &p.maxX,
                                    &p.maxY,  &p.left,        &p.top,  &p.right, &p.bottom};
    for (size_t i = 1; i < kFields; ++i) *fields[i - 1] = Get(bytes, i);
    if (p.right <= p.left || p.bottom <= p.top) return std::nullopt;
    return p;
}

void SaveDialogPlacement(const std::string &name, const WindowPlacement &placement) {
    if (Profile *profile = services().profile)
        profile->write(ProfileKeyPath(kReaderProfileName, name), kPlacementValue,
                       ProfileValue::Binary(EncodeWindowPlacement(placement)));
}

std::optional<WindowPlacement> LoadDialogPlacement(const std::string &name) {
    Profile *profile = services().profile;
    if (!profile) return std::nullopt;
    const std::optional<ProfileValue> value = profile->read(ProfileKeyPath(kReaderProfileName, name), kPlacementValue);
    if (!value || value->type != ValueType::Binary) return std::nullopt;
    return DecodeWindowPlacement(value->bytes);
}

}  // namespace plat

#pragma once
// The bits of a form field's flags (Ff) that the program reads.
#include <cstdint>

namespace tavro {

constexpr int32_t kFfReadOnly = 0x1;
constexpr int32_t kFfRequired = 0x2;
constexpr int32_t kFfMultiline = 0x1000;
constexpr int32_t kFfPassword = 0x2000;
constexpr int32_t kFfRadio = 0x8000;
constexpr int32_t kFfPushButton = 0x10000;
constexpr int32_t kFfCombo = 0x20000;
// A combo whose text may be typed.
constexpr int32_t kFfEdit = 0x40000;
constexpr int32_t kFfSort = 0x80000;
constexpr int32_t kFfFileSelect = 0x100000;
constexpr int32_t kFfMultiSelect = 0x200000;
constexpr int32_t kFfComb = 0x1000000;
// RichText on a text field, RadiosInUnison on a radio button.
constexpr int32_t kFfRichText = 0x2000000;

}  // namespace tavro

#pragma once
// The module's strings of Set Password, the password prompt and Reduce File
// Size (editormodule/strings/*.tsv).
#include <initializer_list>

namespace tavro {

enum SecurityString : int {
    kStrNoPasswordSet = 23,
    kStrPasswordTooShort = 24,
    kStrEncryptTitle = 3037,
    kStrEncryptLevel = 3026,
    kStrLevelRc4 = 30261,
    kStrLevelAes128 = 30262,
    kStrLevelAes256 = 30263,
    kStrStructureCompress = 3047,
    kStrReadPassword = 3048,
    kStrReadPasswordEdit = 3027,
    kStrConfirmEdit = 3046,
    kStrEditPassword = 3049,
    kStrEditPasswordEdit = 3028,
    kStrNoCopy = 3050,
    kStrNoPrint = 3051,
    kStrNoAnnots = 3052,
    kStrDecryptTitle = 138,
    kStrDecryptFile = 1011,
    kStrDecryptHint = 1012,
    kStrCompactTitle = 4004,
};

constexpr std::initializer_list<int> kEncryptCaptions = {
    kStrEncryptTitle,     kStrEncryptLevel,     kStrLevelRc4,
    kStrLevelAes128,      kStrLevelAes256,      kStrStructureCompress,
    kStrReadPassword,     kStrReadPasswordEdit, kStrConfirmEdit,
    kStrEditPassword,     kStrEditPasswordEdit, kStrNoCopy,
    kStrNoPrint,          kStrNoAnnots,         kStrNoPasswordSet,
    kStrPasswordTooShort, 3040 /* Apply(&D) */, 2 /* Cancel */};
constexpr std::initializer_list<int> kDecryptCaptions = {kStrDecryptTitle, kStrDecryptFile, kStrDecryptHint,
                                                         4001 /* OK(&D) */, 2 /* Cancel */};

}  // namespace tavro

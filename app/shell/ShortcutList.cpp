#include "shell/ShortcutList.h"

#include <strings.h>

#include "book/ViewerSettings.h"
#include "shell/ShellLanguage.h"
#include "shell/ShellStrings.h"
#include "tavro/ShellData.h"
#include "xml/XMLDoc.h"

namespace tavro {

namespace {

struct FixedRow {
    int name;
    const char *keys;
};
constexpr FixedRow kFixedRows[] = {
    {900, "Ctrl + O"},    {901, "Ctrl + S"},       {902, "Ctrl + Shift + S"},
    {903, "Ctrl + P"},    {904, "Alt + F4"},       {905, "F1"},
    {907, "Ctrl + +"},    {908, "Ctrl + -"},       {909, "Ctrl + H"},
    {910, "Ctrl + T"},    {911, "Ctrl + Alt + S"}, {912, "Ctrl + Alt + D"},
    {913, "Ctrl + Home"}, {914, "Ctrl + End"},     {915, "page up"},
    {916, "page down"},   {917, "Ctrl + R"},       {918, "Ctrl + L"},
    {920, "Alt + H"},     {921, "Alt + E"},        {922, "Alt + V"},
    {924, "Alt + A"},     {927, "Alt + P"},        {929, "Ctrl + 1"},
    {930, "Ctrl + 2"},    {931, "Ctrl + 3"},       {937, "F5"},
};

}  // namespace

std::vector<ShortcutRow> ReadAcceleratorList(std::string_view xml, const std::string &language) {
    std::vector<ShortcutRow> rows;
    CXMLDoc doc;
    const plat::XmlDocumentRef loaded = doc.LoadEncodedString(std::string(xml));
    if (!loaded || !loaded->root() || plat::NodeName(loaded->root()) != "body") return rows;
    const std::string listName = "accelerator_list", entryName = "accelerator";
    for (xmlNodePtr list : plat::ElementChildren(loaded->root(), &listName)) {
        std::string lang;
        if (!plat::GetAttribute(list, "lang", &lang) || strcasecmp(lang.c_str(), language.c_str()) != 0) continue;
        for (xmlNodePtr entry : plat::ElementChildren(list, &entryName)) {
            ShortcutRow row;
            plat::GetAttribute(entry, "name", &row.name);
            plat::GetAttribute(entry, "action", &row.keys);
            rows.push_back(std::move(row));
        }
        break;
    }
    return rows;
}

std::vector<ShortcutRow> FixedShortcutRows() {
    std::vector<ShortcutRow> rows;
    for (const FixedRow &r : kFixedRows) rows.push_back({ShellString(r.name), r.keys});
    return rows;
}

std::vector<ShortcutRow> ShortcutRowsFor(const std::string &language) {
    std::vector<ShortcutRow> rows = ReadAcceleratorList(AcceleratorListXml(), language);
    return rows.empty() ? FixedShortcutRows() : rows;
}

std::string ShortcutLanguage() {
    char setting[kMaxLanguageLength + 1] = {};
    ReadSettingString("Lang", setting, sizeof setting);
    return ChooseLanguage(setting, SystemLanguageIsKorean());
}

}  // namespace tavro

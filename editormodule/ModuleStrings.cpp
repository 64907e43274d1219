#include "editormodule/ModuleStrings.h"

#include "tavro/ResourceStrings.h"

namespace tavro {

// Generated from editormodule/strings/en.tsv.
extern const ResourceStringEntry kModuleEnglishStrings[];

namespace {

const std::unordered_map<int, const char *> &English() {
    static const auto *table = [] {
        auto *t = new std::unordered_map<int, const char *>;
        for (const ResourceStringEntry *e = kModuleEnglishStrings; e->text; ++e) t->emplace(e->id, e->text);
        return t;
    }();
    return *table;
}

}  // namespace

bool ModuleStrings::LoadTable(const std::string &path) {
    std::unordered_map<int, std::string> table;
    if (!ReadStringTableFile(path, &table)) return false;
    table_ = std::move(table);
    loaded_ = true;
    return true;
}

std::string ModuleStrings::text(int id) const {
    if (auto it = table_.find(id); it != table_.end()) return it->second;
    const auto &english = English();
    auto it = english.find(id);
    return it == english.end() ? std::string() : it->second;
}

}  // namespace tavro

#include "book/BookServices.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string s) {
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

tavro::BookServiceFactory &Factory() {
    static tavro::BookServiceFactory factory;
    return factory;
}

}  // namespace

std::string CPropertyMap::GetString(const std::string &key) const {
    const auto it = values.find(Lower(key));
    return it == values.end() ? std::string() : it->second;
}

void CPropertyMap::SetString(const std::string &key, const std::string &value) { values[Lower(key)] = value; }

void CPropertyMap::SetFlag(const std::string &key) { SetString(key, "YES"); }

bool CPropertyMap::HasKey(const std::string &key) const { return values.count(Lower(key)) != 0; }

int CPropertyMap::GetInt(const std::string &key) const { return int(strtol(GetString(key).c_str(), nullptr, 10)); }

bool CPropertyMap::IsOn(const std::string &key, bool absentIsOn) const {
    if (!HasKey(key)) return absentIsOn;
    return Lower(GetString(key)) == "yes";
}

namespace tavro {

void SetBookServiceFactory(BookServiceFactory factory) { Factory() = std::move(factory); }

const BookServiceFactory &GetBookServiceFactory() { return Factory(); }

std::string DefaultCjkCollectionFor(const std::string &locale) {
    const auto is = [&](const char *prefix) {
        const size_t n = strlen(prefix);
        // The language (and territory) end at '_', '.', '@' or the end.
        return locale.compare(0, n, prefix) == 0 &&
               (locale.size() == n || locale[n] == '_' || locale[n] == '.' || locale[n] == '@');
    };
    if (is("ko")) return "Adobe-Korea1";
    if (is("ja")) return "Adobe-Japan1";
    if (is("zh_TW")) return "Adobe-CNS1";
    if (is("zh_CN")) return "Adobe-GB1";
    return {};
}

std::string DefaultCjkCollection() {
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = getenv(name); value && *value) return DefaultCjkCollectionFor(value);
    return {};
}

}  // namespace tavro

#include "book/BookServices.h"

#include <cctype>
#include <cstdlib>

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

}  // namespace tavro

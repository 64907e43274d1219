#include "tavro/ResourceStrings.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace tavro {
namespace {

struct Tables {
    std::mutex lock;
    std::unordered_map<int, const char *> english;
    std::unordered_map<int, std::string> loaded;
    bool haveLoaded = false;
};

Tables &tables() {
    // Never destroyed: threads and exit handlers may still look strings up
    // while static objects are being torn down.
    static Tables *t = [] {
        auto *p = new Tables;
        for (const ResourceStringEntry *e = kEnglishStrings; e->text; ++e) p->english.emplace(e->id, e->text);
        return p;
    }();
    return *t;
}

std::string unescape(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[i + 1];
            if (c == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (c == 't') {
                out += '\t';
                ++i;
                continue;
            }
            if (c == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

const char *FindResourceString(int id) {
    Tables &t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    if (t.haveLoaded) {
        auto it = t.loaded.find(id);
        if (it != t.loaded.end()) return it->second.c_str();
    }
    auto it = t.english.find(id);
    return it == t.english.end() ? nullptr : it->second;
}

bool ReadStringTableFile(const std::string &path, std::unordered_map<int, std::string> *table) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        bool digits = std::all_of(line.begin(), line.begin() + tab, [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || tab > 9) continue;
        (*table)[std::stoi(line.substr(0, tab))] = unescape(line.substr(tab + 1));
    }
    return true;
}

bool LoadStringTable(const std::string &path) {
    std::unordered_map<int, std::string> table;
    if (!ReadStringTableFile(path, &table)) return false;
    Tables &t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    t.loaded = std::move(table);
    t.haveLoaded = true;
    return true;
}

void UnloadStringTable() {
    Tables &t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    t.loaded.clear();
    t.haveLoaded = false;
}

std::string ProgramResourceDir() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) {
        std::string exe(buf.data(), static_cast<size_t>(n));
        size_t slash = exe.rfind('/');
        if (slash != std::string::npos) {
            std::string dir = exe.substr(0, slash) + "/Resource";
            if (access(dir.c_str(), F_OK) == 0) return dir;
        }
    }
#ifdef TAVRO_RESOURCE_DIR_BUILD
    return TAVRO_RESOURCE_DIR_BUILD;
#else
    return "Resource";
#endif
}

}  // namespace tavro

#include "content/EngineConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/ResourceFiles.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/BuiltinGlyphNames.h"
#include "content/font/BuiltinGlyphTables.h"
#include "content/font/CodeToCidMap.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/ResidentEncodings.h"
#include "content/font/SystemFontTable.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/OutputEncodingMap.h"
#include "core/PDFValue.h"
#include "core/PtrList.h"
#include "core/StrHash.h"

namespace {

std::atomic<EngineConfig *> gEngineConfig{nullptr};

OutputEncodingMap *ConfiguredOutputEncodingMap(const char *name) {
    EngineConfig *config = gEngineConfig.load();
    return config ? config->getOutputEncodingMap(name) : tavro::FindBuiltinOutputEncodingMap(name);
}

constexpr int kLineBufferSize = 511;
constexpr int kNameToUnicodeLineSize = 256;
// Included files deeper than this are refused, so a chain of includes
// cannot exhaust the stack or the open files.
constexpr int kMaxIncludeDepth = 16;

using Tokens = std::vector<std::string>;

bool IsConfigSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

Tokens Tokenize(const char *line) {
    Tokens out;
    const char *p = line;
    while (*p) {
        if (IsConfigSpace(*p)) {
            ++p;
            continue;
        }
        if (*p == '"' || *p == '\'') {
            const char quote = *p++;
            const char *start = p;
            while (*p && *p != quote) ++p;
            out.emplace_back(start, static_cast<size_t>(p - start));
            if (*p == quote) ++p;
        } else {
            const char *start = p;
            while (*p && !IsConfigSpace(*p)) ++p;
            out.emplace_back(start, static_cast<size_t>(p - start));
        }
    }
    return out;
}

// An optional minus sign and digits only; a lone minus gives 0.
bool ParseIntToken(const std::string &t, int *out) {
    if (t.empty()) return false;
    size_t i = t[0] == '-' ? 1 : 0;
    for (size_t j = i; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9') return false;
    long long v = 0;
    for (size_t j = i; j < t.size(); ++j)
        if (v < INT_MAX) v = v * 10 + (t[j] - '0');
    if (v > INT_MAX) v = INT_MAX;
    *out = static_cast<int>(i ? -v : v);
    return true;
}

// An optional minus sign, digits and points; the longest valid beginning.
bool ParseNumberToken(const std::string &t, double *out) {
    if (t.empty()) return false;
    for (size_t j = t[0] == '-' ? 1 : 0; j < t.size(); ++j)
        if ((t[j] < '0' || t[j] > '9') && t[j] != '.') return false;
    double v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    *out = res.ec == std::errc() ? v : 0.0;
    return true;
}

// The token's leading decimal integer (optional sign), 0 when it has none.
int LeadingInt(const std::string &t) {
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        if (v < INT_MAX) v = v * 10 + (t[i] - '0');
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(neg ? -v : v);
}

// Hexadecimal with an optional sign and 0x prefix, up to the first other
// character; 0 when no digit starts the token.
int32_t ParseHexToken(const char *t) {
    bool neg = false;
    if (*t == '-' || *t == '+') neg = *t++ == '-';
    if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t += 2;
    uint32_t v = 0;
    for (;; ++t) {
        int d;
        if (*t >= '0' && *t <= '9')
            d = *t - '0';
        else if (*t >= 'a' && *t <= 'f')
            d = *t - 'a' + 10;
        else if (*t >= 'A' && *t <= 'F')
            d = *t - 'A' + 10;
        else
            break;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return neg ? static_cast<int32_t>(0u - v) : static_cast<int32_t>(v);
}

// Only regular files are read: a device or a pipe named in a
// configuration line would block or never end.
FILE *OpenRegularFile(const char *path, const char *mode) {
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return OpenFileUtf8(path, mode);
}

void SetString(tavro::DynStringPtr *field, const std::string &value) { *field = tavro::MakeDynString(value); }

DynString *NewString(const std::string &s) { return DynString::fromBytes(s.data(), static_cast<int>(s.size())); }

// Replaces a file-name entry of a table that owns its keys and values.
void SetTableString(StrHash *table, const std::string &key, const std::string &value) {
    const tavro::DynStringPtr old(static_cast<DynString *>(table->removeCStr(key.c_str())));
    table->add(NewString(key), NewString(value));
}

// --- key bindings

enum KeyCode {
    keySpace = 0x1000,
    keyTab,
    keyReturn,
    keyEnter,
    keyBackspace,
    keyInsert,
    keyDelete,
    keyHome,
    keyEnd,
    keyPgUp,
    keyPgDn,
    keyLeft,
    keyRight,
    keyUp,
    keyDown,
    keyF1 = 0x2000,          // + n - 1
    keyMousePress = 0x3000,  // + button
    keyMouseRelease = 0x3100,
};

const char *const kNamedKeys[] = {"space", "tab",  "return", "enter", "backspace", "insert", "delete", "home",
                                  "end",   "pgup", "pgdn",   "left",  "right",     "up",     "down"};

enum KeyContextBit {
    ctxFullScreen = 1 << 0,
    ctxWindow = 1 << 1,
    ctxContinuous = 1 << 2,
    ctxSinglePage = 1 << 3,
    ctxOverLink = 1 << 4,
    ctxOffLink = 1 << 5,
    ctxOutline = 1 << 6,
    ctxMainWin = 1 << 7,
    ctxScrLockOn = 1 << 8,
    ctxScrLockOff = 1 << 9,
};

const struct {
    const char *name;
    int bit;
} kContexts[] = {{"fullScreen", ctxFullScreen}, {"window", ctxWindow},     {"continuous", ctxContinuous},
                 {"singlePage", ctxSinglePage}, {"overLink", ctxOverLink}, {"offLink", ctxOffLink},
                 {"outline", ctxOutline},       {"mainWin", ctxMainWin},   {"scrLockOn", ctxScrLockOn},
                 {"scrLockOff", ctxScrLockOff}};

// "1" to "32"
bool ParseButton(const char *s, int *button) {
    int v = 0, n = 0;
    for (; *s >= '0' && *s <= '9' && n < 3; ++s, ++n) v = v * 10 + (*s - '0');
    if (*s || n == 0 || v < 1 || v > 32) return false;
    *button = v;
    return true;
}

bool ParseKey(const std::string &text, int *code, int *mods) {
    const char *p = text.c_str();
    *mods = 0;
    for (;;) {
        if (!std::strncmp(p, "shift-", 6) && p[6]) {
            *mods |= KeyModShift;
            p += 6;
        } else if (!std::strncmp(p, "ctrl-", 5) && p[5]) {
            *mods |= KeyModCtrl;
            p += 5;
        } else if (!std::strncmp(p, "alt-", 4) && p[4]) {
            *mods |= KeyModAlt;
            p += 4;
        } else {
            break;
        }
    }
    for (size_t i = 0; i < sizeof kNamedKeys / sizeof kNamedKeys[0]; ++i) {
        if (!std::strcmp(p, kNamedKeys[i])) {
            *code = keySpace + static_cast<int>(i);
            return true;
        }
    }
    int n;
    if (p[0] == 'f' && p[1] >= '1' && p[1] <= '9') {
        n = p[1] - '0';
        if (p[2] >= '0' && p[2] <= '9' && !p[3])
            n = n * 10 + (p[2] - '0');
        else if (p[2])
            return false;
        if (n > 35) return false;
        *code = keyF1 + n - 1;
        return true;
    }
    if (!std::strncmp(p, "mousePress", 10) && ParseButton(p + 10, &n)) {
        *code = keyMousePress + n;
        return true;
    }
    if (!std::strncmp(p, "mouseRelease", 12) && ParseButton(p + 12, &n)) {
        *code = keyMouseRelease + n;
        return true;
    }
    if (p[0] > 0x20 && p[0] < 0x7F && !p[1]) {
        *code = static_cast<unsigned char>(p[0]);
        return true;
    }
    return false;
}

bool ParseContext(const std::string &text, int *context) {
    if (text == "any") {
        *context = 0;
        return true;
    }
    int bits = 0;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(',', start);
        std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int bit = 0;
        for (const auto &c : kContexts)
            if (item == c.name) bit = c.bit;
        if (!bit) return false;
        bits |= bit;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    *context = bits;
    return true;
}

// The viewer's own default bindings: key, context, commands.
const struct {
    const char *key;
    const char *context;
    const char *cmd1;
    const char *cmd2;
} kDefaultBindings[] = {
    {"ctrl-home", "any", "firstPage", nullptr},
    {"home", "any", "scrollHome", nullptr},
    {"ctrl-end", "any", "lastPage", nullptr},
    {"end", "any", "scrollEnd", nullptr},
    {"pgup", "any", "pageUp", nullptr},
    {"backspace", "any", "pageUp", nullptr},
    {"ctrl-pgup", "any", "previousPage", nullptr},
    {"pgdn", "any", "pageDown", nullptr},
    {"space", "any", "pageDown", nullptr},
    {"ctrl-pgdn", "any", "nextPage", nullptr},
    {"left", "any", "scrollLeft(16)", nullptr},
    {"right", "any", "scrollRight(16)", nullptr},
    {"up", "any", "scrollUp(16)", nullptr},
    {"down", "any", "scrollDown(16)", nullptr},
    {"o", "window", "openFile", nullptr},
    {"O", "window", "openFile", nullptr},
    {"r", "window", "reloadFile", nullptr},
    {"R", "window", "reloadFile", nullptr},
    {"f", "window", "findText", nullptr},
    {"F", "window", "findText", nullptr},
    {"ctrl-f", "any", "findText", nullptr},
    {"ctrl-g", "any", "findTextAgain", nullptr},
    {"ctrl-p", "any", "printFile", nullptr},
    {"n", "scrLockOff", "nextPage", nullptr},
    {"N", "scrLockOff", "nextPage", nullptr},
    {"n", "scrLockOn", "nextPageKeepScroll", nullptr},
    {"N", "scrLockOn", "nextPageKeepScroll", nullptr},
    {"p", "scrLockOff", "previousPage", nullptr},
    {"P", "scrLockOff", "previousPage", nullptr},
    {"p", "scrLockOn", "previousPageKeepScroll", nullptr},
    {"P", "scrLockOn", "previousPageKeepScroll", nullptr},
    {"v", "any", "historyForward", nullptr},
    {"b", "any", "historyBack", nullptr},
    {"g", "window", "askPageNumber", nullptr},
    {"0", "any", "zoom(125)", nullptr},
    {"+", "any", "zoomIn", nullptr},
    {"-", "any", "zoomOut", nullptr},
    {"z", "any", "zoomWholePage", nullptr},
    {"w", "any", "zoomPageWidth", nullptr},
    {"alt-f", "any", "fullScreen", nullptr},
    {"ctrl-l", "any", "repaint", nullptr},
    {"ctrl-w", "any", "closeWindow", nullptr},
    {"?", "any", "showAbout", nullptr},
    {"q", "any", "quitViewer", nullptr},
    {"Q", "any", "quitViewer", nullptr},
    {"mousePress1", "any", "beginSelection", nullptr},
    {"mouseRelease1", "any", "endSelection", "openLink"},
    {"mousePress2", "any", "beginPan", nullptr},
    {"mouseRelease2", "any", "endPan", nullptr},
    {"mousePress3", "any", "contextMenu", nullptr},
    {"mousePress4", "any", "scrollUp(16)", nullptr},
    {"mousePress5", "any", "scrollDown(16)", nullptr},
    {"ctrl-+", "any", "zoomIn", nullptr},
};

// Drops the first binding of that key, modifiers and context.
void RemoveBinding(std::vector<KeyBinding> *list, int code, int mods, int context) {
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->code == code && it->mods == mods && it->context == context) {
            list->erase(it);
            return;
        }
    }
}

void SetBinding(std::vector<KeyBinding> *list, int code, int mods, int context, std::vector<std::string> cmds) {
    RemoveBinding(list, code, mods, context);
    list->push_back(KeyBinding{code, mods, context, std::move(cmds)});
}

}  // namespace

// Reads one configuration file (and the files it includes).
class EngineConfig::Parser {
public:
    explicit Parser(EngineConfig *config) : cfg(config) {}

    void parseFile(FILE *file, const std::string &fileName, int depth);

private:
    void parseLine(const char *line, const std::string &fileName, int lineNo, int depth);
    void bad(const char *command, const std::string &file, int line) {
        EmitEngineError(errConfig, -1, "Bad '{0:s}' config file command ({1:t}:{2:d})", command, file, line);
    }
    void include(const Tokens &t, const std::string &file, int line, int depth);
    void nameToUnicodeFile(const std::string &name);
    void fontFile(const Tokens &t, FontFileTable *table, const char *command, const std::string &file, int line);
    void paperSize(const Tokens &t, const std::string &file, int line);
    void residentFont16(const Tokens &t, std::vector<PSResidentFont16> *list, const char *command,
                        const std::string &file, int line);
    void bind(const Tokens &t, const std::string &file, int line);
    void unbind(const Tokens &t, const std::string &file, int line);
    bool choice(const Tokens &t, const char *command, const char *const *words, int count, int *out,
                const std::string &file, int line);
    bool valueCommand(const Tokens &t, const std::string &file, int line);

    EngineConfig *cfg;
    // The files being read, to refuse an include cycle.
    std::vector<std::pair<dev_t, ino_t>> open;
};

void EngineConfig::Parser::parseFile(FILE *file, const std::string &fileName, int depth) {
    struct stat st;
    bool known = fstat(fileno(file), &st) == 0;
    if (known) open.emplace_back(st.st_dev, st.st_ino);
    char buf[kLineBufferSize];
    int lineNo = 1;
    while (ReadFileLine(buf, kLineBufferSize, file)) {
        parseLine(buf, fileName, lineNo, depth);
        ++lineNo;
    }
    if (known) open.pop_back();
}

void EngineConfig::Parser::include(const Tokens &t, const std::string &file, int line, int depth) {
    if (t.size() != 2) {
        EmitEngineError(errConfig, -1, "Bad 'include' config file command ({0:t}:{1:d})", file, line);
        return;
    }
    const std::string &name = t[1];
    if (depth + 1 > kMaxIncludeDepth) {
        EmitEngineError(errConfig, -1, "Config files nested too deeply at '{0:t}' ({1:t}:{2:d})", name, file, line);
        return;
    }
    FILE *f = OpenRegularFile(name.c_str(), "r");
    if (!f) {
        EmitEngineError(errConfig, -1, "Couldn't find included config file: '{0:t}' ({1:t}:{2:d})", name, file, line);
        return;
    }
    struct stat st;
    if (fstat(fileno(f), &st) == 0) {
        for (const auto &o : open) {
            if (o.first == st.st_dev && o.second == st.st_ino) {
                EmitEngineError(errConfig, -1, "Config file includes itself: '{0:t}' ({1:t}:{2:d})", name, file, line);
                fclose(f);
                return;
            }
        }
    }
    parseFile(f, name, depth + 1);
    fclose(f);
}

void EngineConfig::Parser::nameToUnicodeFile(const std::string &name) {
    FILE *f = OpenRegularFile(name.c_str(), "r");
    if (!f) {
        EmitEngineError(errConfig, -1, "Couldn't open 'nameToUnicode' file '{0:t}'", name);
        return;
    }
    char buf[kNameToUnicodeLineSize];
    int lineNo = 1;
    while (ReadFileLine(buf, kNameToUnicodeLineSize, f)) {
        const char *sep = " \t\r\n";
        char *save = nullptr;
        char *first = strtok_r(buf, sep, &save);
        char *second = first ? strtok_r(nullptr, sep, &save) : nullptr;
        if (second)
            cfg->nameToUnicode.add(second, ParseHexToken(first));
        else
            EmitEngineError(errConfig, -1, "Bad line in 'nameToUnicode' file ({0:t}:{1:d})", name, lineNo);
        ++lineNo;
    }
    fclose(f);
}

void EngineConfig::Parser::fontFile(const Tokens &t, FontFileTable *table, const char *command, const std::string &file,
                                    int line) {
    if (t.size() != 3 && t.size() != 4) {
        EmitEngineError(errConfig, -1, "Bad '{0:s}' config file command ({1:t}:{2:d})", command, file, line);
        return;
    }
    if (table->count(t[1])) return;  // the first definition wins
    FILE *f = OpenRegularFile(t[2].c_str(), "rb");
    if (!f) {
        EmitEngineError(errConfig, -1, "No display font ({0:t}:{1:t})", t[1], t[2]);
        return;
    }
    fclose(f);
    int face = t.size() == 4 ? LeadingInt(t[3]) : 0;
    table->emplace(t[1], FontFileEntry{t[2], face});
}

void EngineConfig::Parser::paperSize(const Tokens &t, const std::string &file, int line) {
    int w, h;
    if (t.size() == 2) {
        static const struct {
            const char *name;
            int w, h;
        } kSizes[] = {
            {"match", -1, -1}, {"letter", 612, 792}, {"legal", 612, 1008}, {"A4", 595, 842}, {"A3", 842, 1190}};
        int i = 0, n = sizeof kSizes / sizeof kSizes[0];
        while (i < n && t[1] != kSizes[i].name) ++i;
        if (i == n) {
            bad("psPaperSize", file, line);
            return;
        }
        w = kSizes[i].w;
        h = kSizes[i].h;
    } else if (t.size() == 3) {
        w = LeadingInt(t[1]);
        h = LeadingInt(t[2]);
    } else {
        bad("psPaperSize", file, line);
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(cfg->configLock);
    cfg->psPaperWidth = w;
    cfg->psPaperHeight = h;
    cfg->psImageableLLX = 0;
    cfg->psImageableLLY = 0;
    cfg->psImageableURX = w;
    cfg->psImageableURY = h;
}

void EngineConfig::Parser::residentFont16(const Tokens &t, std::vector<PSResidentFont16> *list, const char *command,
                                          const std::string &file, int line) {
    if (t.size() != 5 || (t[2] != "H" && t[2] != "V")) {
        bad(command, file, line);
        return;
    }
    list->push_back(PSResidentFont16{t[1], t[2] == "V" ? 1 : 0, t[3], t[4]});
}

void EngineConfig::Parser::bind(const Tokens &t, const std::string &file, int line) {
    if (t.size() < 4) {
        bad("bind", file, line);
        return;
    }
    int code, mods, context;
    if (!ParseKey(t[1], &code, &mods)) {
        EmitEngineError(errConfig, -1, "Bad key/modifier in '{0:s}' config file command ({1:t}:{2:d})", "bind", file,
                        line);
        return;
    }
    if (!ParseContext(t[2], &context)) {
        EmitEngineError(errConfig, -1, "Bad context in '{0:s}' config file command ({1:t}:{2:d})", "bind", file, line);
        return;
    }
    SetBinding(&cfg->keyBindings, code, mods, context, std::vector<std::string>(t.begin() + 3, t.end()));
}

void EngineConfig::Parser::unbind(const Tokens &t, const std::string &file, int line) {
    if (t.size() != 3) {
        bad("unbind", file, line);
        return;
    }
    int code, mods, context;
    if (!ParseKey(t[1], &code, &mods)) {
        EmitEngineError(errConfig, -1, "Bad key/modifier in '{0:s}' config file command ({1:t}:{2:d})", "unbind", file,
                        line);
        return;
    }
    if (!ParseContext(t[2], &context)) {
        EmitEngineError(errConfig, -1, "Bad context in '{0:s}' config file command ({1:t}:{2:d})", "unbind", file,
                        line);
        return;
    }
    RemoveBinding(&cfg->keyBindings, code, mods, context);
}

bool EngineConfig::Parser::choice(const Tokens &t, const char *command, const char *const *words, int count, int *out,
                                  const std::string &file, int line) {
    if (t.size() == 2) {
        for (int i = 0; i < count; ++i) {
            if (t[1] == words[i]) {
                *out = i;
                return true;
            }
        }
    }
    bad(command, file, line);
    return false;
}

// The yes/no, integer, number and string settings; false when the command
// is none of them.
bool EngineConfig::Parser::valueCommand(const Tokens &t, const std::string &file, int line) {
    struct BoolSetting {
        const char *command;
        const char *messageName;
        bool EngineConfig::*field;
    };
    static const BoolSetting kBools[] = {
        {"psCrop", "psCrop", &EngineConfig::psCrop},
        {"psExpandSmaller", "psExpandSmaller", &EngineConfig::psExpandSmaller},
        {"psShrinkLarger", "psShrinkLarger", &EngineConfig::psShrinkLarger},
        {"psCenter", "psCenter", &EngineConfig::psCenter},
        {"psDuplex", "psDuplex", &EngineConfig::psDuplex},
        {"psEmbedType1Fonts", "psEmbedType1", &EngineConfig::psEmbedType1},
        {"psEmbedTrueTypeFonts", "psEmbedTrueType", &EngineConfig::psEmbedTrueType},
        {"psEmbedCIDPostScriptFonts", "psEmbedCIDPostScript", &EngineConfig::psEmbedCIDPostScript},
        {"psEmbedCIDTrueTypeFonts", "psEmbedCIDTrueType", &EngineConfig::psEmbedCIDTrueType},
        {"psFontPassthrough", "psFontPassthrough", &EngineConfig::psFontPassthrough},
        {"psPreload", "psPreload", &EngineConfig::psPreload},
        {"psOPI", "psOPI", &EngineConfig::psOPI},
        {"psASCIIHex", "psASCIIHex", &EngineConfig::psASCIIHex},
        {"psUncompressPreloadedImages", "psUncompressPreloadedImages", &EngineConfig::psUncompressPreloadedImages},
        {"psRasterMono", "psRasterMono", &EngineConfig::psRasterMono},
        {"psAlwaysRasterize", "psAlwaysRasterize", &EngineConfig::psAlwaysRasterize},
        {"textPageBreaks", "textPageBreaks", &EngineConfig::textPageBreaks},
        {"textKeepTinyChars", "textKeepTinyChars", &EngineConfig::textKeepTinyChars},
        {"continuousView", "continuousView", &EngineConfig::continuousView},
        {"enableT1lib", "enableT1lib", &EngineConfig::enableT1lib},
        {"enableFreeType", "enableFreeType", &EngineConfig::enableFreeType},
        {"disableFreeTypeHinting", "disableFreeTypeHinting", &EngineConfig::disableFreeTypeHinting},
        {"antialias", "antialias", &EngineConfig::antialias},
        {"vectorAntialias", "vectorAntialias", &EngineConfig::vectorAntialias},
        {"antialiasPrinting", "antialiasPrinting", &EngineConfig::antialiasPrinting},
        {"strokeAdjust", "strokeAdjust", &EngineConfig::strokeAdjust},
        {"drawAnnotations", "drawAnnotations", &EngineConfig::drawAnnotations},
        {"overprintPreview", "overprintPreview", &EngineConfig::overprintPreview},
        {"mapNumericCharNames", "mapNumericCharNames", &EngineConfig::mapNumericCharNames},
        {"mapUnknownCharNames", "mapUnknownCharNames", &EngineConfig::mapUnknownCharNames},
        {"printCommands", "printCommands", &EngineConfig::printCommands},
        {"errQuiet", "errQuiet", &EngineConfig::errQuiet},
    };
    static const struct {
        const char *command;
        int EngineConfig::*field;
    } kInts[] = {{"screenSize", &EngineConfig::screenSize}, {"screenDotRadius", &EngineConfig::screenDotRadius}};
    static const struct {
        const char *command;
        double EngineConfig::*field;
    } kNumbers[] = {{"psRasterResolution", &EngineConfig::psRasterResolution},
                    {"screenGamma", &EngineConfig::screenGamma},
                    {"screenBlackThreshold", &EngineConfig::screenBlackThreshold},
                    {"screenWhiteThreshold", &EngineConfig::screenWhiteThreshold},
                    {"minLineWidth", &EngineConfig::minLineWidth}};
    static const struct {
        const char *command;
        tavro::DynStringPtr EngineConfig::*field;
    } kStrings[] = {{"psFile", &EngineConfig::psFile},           {"textEncoding", &EngineConfig::textEncoding},
                    {"initialZoom", &EngineConfig::initialZoom}, {"launchCommand", &EngineConfig::launchCommand},
                    {"urlCommand", &EngineConfig::urlCommand},   {"movieCommand", &EngineConfig::movieCommand}};

    const std::string &cmd = t[0];
    for (const BoolSetting &b : kBools) {
        if (cmd != b.command) continue;
        if (t.size() == 2 && (t[1] == "yes" || t[1] == "no"))
            cfg->*b.field = t[1] == "yes";
        else
            bad(b.messageName, file, line);
        return true;
    }
    for (const auto &s : kInts) {
        if (cmd != s.command) continue;
        int v;
        if (t.size() == 2 && ParseIntToken(t[1], &v))
            cfg->*s.field = v;
        else
            bad(s.command, file, line);
        return true;
    }
    for (const auto &s : kNumbers) {
        if (cmd != s.command) continue;
        double v;
        if (t.size() == 2 && ParseNumberToken(t[1], &v))
            cfg->*s.field = v;
        else
            bad(s.command, file, line);
        return true;
    }
    for (const auto &s : kStrings) {
        if (cmd != s.command) continue;
        if (t.size() == 2)
            SetString(&(cfg->*s.field), t[1]);
        else
            bad(s.command, file, line);
        return true;
    }
    return false;
}

void EngineConfig::Parser::parseLine(const char *text, const std::string &file, int line, int depth) {
    Tokens t = Tokenize(text);
    if (t.empty() || t[0][0] == '#') return;
    const std::string &cmd = t[0];
    const size_t n = t.size();

    if (cmd == "include") {
        include(t, file, line, depth);
    } else if (cmd == "nameToUnicode") {
        if (n != 2)
            bad("nameToUnicode", file, line);
        else
            nameToUnicodeFile(t[1]);
    } else if (cmd == "cidToUnicode" || cmd == "unicodeToUnicode" || cmd == "unicodeMap") {
        if (n != 3) {
            bad(cmd.c_str(), file, line);
            return;
        }
        StrHash *table = cmd == "cidToUnicode"       ? cfg->cidToUnicodeFiles.get()
                         : cmd == "unicodeToUnicode" ? cfg->unicodeToUnicodeFiles.get()
                                                     : cfg->unicodeMapFiles.get();
        SetTableString(table, t[1], t[2]);
    } else if (cmd == "cMapDir") {
        if (n != 3) {
            bad("cMapDir", file, line);
            return;
        }
        cfg->cMapDirs[t[1]].push_back(t[2]);
    } else if (cmd == "toUnicodeDir" || cmd == "fontDir") {
        if (n != 2)
            bad(cmd.c_str(), file, line);
        else
            (cmd == "fontDir" ? cfg->fontDirs : cfg->toUnicodeDirs).push_back(t[1]);
    } else if (cmd == "fontFile" || cmd == "displayFontTT" || cmd == "displayNamedCIDFontTT") {
        fontFile(t, &cfg->fontFiles, "fontFile", file, line);
    } else if (cmd == "fontFileCC" || cmd == "displayCIDFontTT") {
        fontFile(t, &cfg->collectionFontFiles, "fontFileCC", file, line);
    } else if (cmd == "psPaperSize") {
        paperSize(t, file, line);
    } else if (cmd == "psImageableArea") {
        if (n != 5) {
            bad("psImageableArea", file, line);
            return;
        }
        cfg->psImageableLLX = LeadingInt(t[1]);
        cfg->psImageableLLY = LeadingInt(t[2]);
        cfg->psImageableURX = LeadingInt(t[3]);
        cfg->psImageableURY = LeadingInt(t[4]);
    } else if (cmd == "psLevel") {
        static const char *const kLevels[] = {"level1", "level1sep", "level2", "level2sep", "level3", "level3Sep"};
        choice(t, "psLevel", kLevels, 6, &cfg->psLevel, file, line);
    } else if (cmd == "psResidentFont") {
        if (n != 3) {
            bad("psResidentFont", file, line);
            return;
        }
        cfg->psResidentFonts->add(NewString(t[1]), NewString(t[2]));
    } else if (cmd == "psResidentFont16") {
        residentFont16(t, &cfg->psResidentFonts16, "psResidentFont16", file, line);
    } else if (cmd == "psResidentFontCC") {
        residentFont16(t, &cfg->psResidentFontsCC, "psResidentFontCC", file, line);
    } else if (cmd == "textEOL") {
        static const char *const kEols[] = {"unix", "dos", "mac"};
        choice(t, "textEOL", kEols, 3, &cfg->textEOL, file, line);
    } else if (cmd == "screenType") {
        static const char *const kTypes[] = {"dispersed", "clustered", "stochasticClustered"};
        int v;
        if (choice(t, "screenType", kTypes, 3, &v, file, line)) cfg->screenType = v + 1;
    } else if (cmd == "bind") {
        bind(t, file, line);
    } else if (cmd == "unbind") {
        unbind(t, file, line);
    } else if (cmd == "tempDir") {
        if (n == 2) SetEngineTempDir(t[1].c_str());
    } else if (!valueCommand(t, file, line)) {
        EmitEngineError(errConfig, -1, "Unknown config file command '{0:t}' ({1:t}:{2:d})", cmd, file, line);
        if (cmd == "displayFontX" || cmd == "displayNamedCIDFontX" || cmd == "displayCIDFontX")
            EmitEngineError(errConfig, -1, "Pellix no longer supports X fonts");
        else if (cmd == "t1libControl" || cmd == "freetypeControl")
            EmitEngineError(errConfig, -1,
                            "The t1libControl and freetypeControl options have been replaced by the enableT1lib, "
                            "enableFreeType, and antialias options");
        else if (cmd == "fontpath" || cmd == "fontmap")
            EmitEngineError(errConfig, -1, "The config file format has changed since Pellix 0.9x");
    }
}

// The tables start with 7 buckets and grow with their entries.
constexpr int kTableBuckets = 7;

EngineConfig::EngineConfig(const char *configFileName)
    : cidToUnicodeFiles(std::make_unique<StrHash>(true, kTableBuckets)),
      unicodeToUnicodeFiles(std::make_unique<StrHash>(true, kTableBuckets)),
      residentEncodings(std::make_unique<StrHash>(false, kTableBuckets)),
      unicodeMapFiles(std::make_unique<StrHash>(true, kTableBuckets)), systemFonts(std::make_unique<SystemFontTable>()),
      psResidentFonts(std::make_unique<StrHash>(true, kTableBuckets)),
      cidToUnicodeCache(std::make_unique<CodeToUnicodeMapCache>()),
      unicodeToUnicodeCache(std::make_unique<CodeToUnicodeMapCache>()),
      cMapCache(std::make_unique<CodeToCidMapCache>(this)) {
    refCountLock = NewRefCountLock();
    SetRefCountLock(refCountLock);

    // Filled from the top so that a name found at two codes keeps the lower.
    for (int code = 255; code >= 0; --code)
        if (const char *name = tavro::glyphtables::kMacRomanEncoding[code]) macRomanCodes.add(name, code);

    textEncoding = tavro::MakeDynString("Latin1");
    initialZoom = tavro::MakeDynString("125");

    for (const auto &d : kDefaultBindings) {
        int code, mods, context;
        if (!ParseKey(d.key, &code, &mods) || !ParseContext(d.context, &context)) continue;
        std::vector<std::string> cmds{d.cmd1};
        if (d.cmd2) cmds.emplace_back(d.cmd2);
        keyBindings.push_back(KeyBinding{code, mods, context, std::move(cmds)});
    }
    mediaLanguage = tavro::MakeDynString("");

    OutputEncodingMap *maps[tavro::kResidentEncodingCount];
    int count = tavro::MakeResidentEncodings(maps);
    for (int i = 0; i < count; ++i) residentEncodings->add(DynString::copy(maps[i]->getName()), maps[i]);

    // The file: the given one, else "pellixrc" in the home folder, then
    // beside the executable. No file leaves the defaults, silently.
    FILE *f = nullptr;
    tavro::DynStringPtr name;
    if (configFileName && *configFileName) {
        f = OpenRegularFile(configFileName, "r");
        if (f) name = tavro::MakeDynString(configFileName);
    }
    if (!f) {
        name.reset(GetHomeDir());
        AppendPathComponent(name.get(), "pellixrc");
        f = OpenRegularFile(name->getCString(), "r");
    }
    if (!f) {
        name.reset();
        char exe[512];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
        // A path that does not fit gives no folder: nothing is read from the
        // working folder in its place.
        if (n > 0 && n < static_cast<ssize_t>(sizeof exe)) {
            exe[n] = 0;
            name.reset(GetDirPart(exe));
            if (name->getLength() > 0) {
                AppendPathComponent(name.get(), "pellixrc");
                f = OpenRegularFile(name->getCString(), "r");
            }
        }
    }
    if (f) {
        readConfigFile(f, name.get());
        fclose(f);
    }
}

void EngineConfig::readConfigFile(FILE *file, const DynString *fileName) {
    Parser parser(this);
    parser.parseFile(file, fileName->toStdString(), 0);
}

EngineConfig::~EngineConfig() {
    tavro::FreeBuiltinFontTables();
    DeleteDynStringValues(cidToUnicodeFiles.get());
    DeleteDynStringValues(unicodeToUnicodeFiles.get());
    {
        StrHashIter *iter = nullptr;
        DynString *key;
        void *value;
        residentEncodings->startIteration(&iter);
        while (residentEncodings->nextEntry(&iter, &key, &value)) {
            DeleteDynString(key);
            static_cast<OutputEncodingMap *>(value)->release();
        }
    }
    DeleteDynStringValues(unicodeMapFiles.get());
    systemFonts.reset();
    DeleteDynStringValues(psResidentFonts.get());

    cidToUnicodeCache.reset();
    unicodeToUnicodeCache.reset();
    for (OutputEncodingMap *&m : encodingCache) {
        if (m) m->release();
        m = nullptr;
    }
    cMapCache.reset();

    if (GetRefCountLock() == refCountLock) SetRefCountLock(nullptr);
    DeleteRefCountLock(refCountLock);
}

bool EngineConfig::getEnableFreeType() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return enableFreeType;
}

bool EngineConfig::getDisableFreeTypeHinting() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return disableFreeTypeHinting;
}

bool EngineConfig::getAntialias() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return antialias;
}

static bool SetYesNo(bool *field, const char *text) {
    if (!text) return false;
    if (!std::strcmp(text, "yes"))
        *field = true;
    else if (!std::strcmp(text, "no"))
        *field = false;
    else
        return false;
    return true;
}

bool EngineConfig::setAntialias(const char *text) {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return SetYesNo(&antialias, text);
}

double EngineConfig::getMinLineWidth() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return minLineWidth;
}

bool EngineConfig::getMapUnknownCharNames() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return mapUnknownCharNames;
}

bool EngineConfig::getPrintCommands() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return printCommands;
}

bool EngineConfig::getDrawAnnotations() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return drawAnnotations;
}

bool EngineConfig::getHostFlag() {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return hostFlag;
}

bool EngineConfig::setHostFlag(const char *text) {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return SetYesNo(&hostFlag, text);
}

uint32_t EngineConfig::mapNameToUnicode(const char *glyphName) const {
    int32_t value;
    if (nameToUnicode.find(glyphName, &value)) return static_cast<uint32_t>(value);
    return tavro::BuiltinGlyphNameUnicode(glyphName);
}

OutputEncodingMap *EngineConfig::getOutputEncodingMap(const char *encodingName) {
    if (!encodingName) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(configLock);
    OutputEncodingMap *map = static_cast<OutputEncodingMap *>(residentEncodings->lookupCStr(encodingName));
    if (map) map->addRef();
    return map;
}

static FILE *OpenInFolders(const std::vector<std::string> &dirs, const DynString *name) {
    if (!name) return nullptr;
    // The name may come from a document: only a plain file name of the
    // folder is opened, and only a regular file.
    if (!tavro::IsSafeResourceName(name)) return nullptr;
    for (const std::string &dir : dirs)
        if (FILE *f = tavro::OpenResourceFile(dir.c_str(), name, "rb")) return f;
    return nullptr;
}

FILE *EngineConfig::findCMapFile(const DynString *collection, const DynString *cMapName) {
    if (!collection) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(configLock);
    const auto dirs = cMapDirs.find(collection->view());
    return dirs == cMapDirs.end() ? nullptr : OpenInFolders(dirs->second, cMapName);
}

FILE *EngineConfig::findToUnicodeFile(const DynString *name) {
    std::lock_guard<std::recursive_mutex> hold(configLock);
    return OpenInFolders(toUnicodeDirs, name);
}

CodeToUnicodeMap *EngineConfig::getCidToUnicode(const DynString *collection) {
    if (!collection) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(configLock);
    if (CodeToUnicodeMap *hit = cidToUnicodeCache->get(collection)) return hit;

    CodeToUnicodeMap *map = nullptr;
    const tavro::DynStringPtr ucs2Name(DynString::copy(collection)->appendCStr("-UCS2"));
    if (FILE *f = findToUnicodeFile(ucs2Name.get())) {
        map = CodeToUnicodeMap::parseToUnicodeFile(f);
        fclose(f);
        map->setTag(tavro::CopyDynString(collection));
        cidToUnicodeCache->add(map);
    }

    if (const DynString *file = static_cast<const DynString *>(cidToUnicodeFiles->lookup(collection))) {
        CodeToUnicodeMap *list = CodeToUnicodeMap::parseCidToUnicodeFile(file, collection);
        if (list && map) {
            map->overlayNonZero(list);
            list->release();
        } else if (list) {
            map = list;
            cidToUnicodeCache->add(map);
        }
    }
    return map;
}

CodeToUnicodeMap *EngineConfig::getUnicodeToUnicode(const DynString *fontName) {
    if (!fontName) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(configLock);
    const DynString *file = nullptr;
    StrHashIter *iter = nullptr;
    DynString *key;
    void *value;
    unicodeToUnicodeFiles->startIteration(&iter);
    while (unicodeToUnicodeFiles->nextEntry(&iter, &key, &value)) {
        if (fontName->view().find(key->view()) != std::string_view::npos) {
            file = static_cast<const DynString *>(value);
            unicodeToUnicodeFiles->endIteration(&iter);
            break;
        }
    }
    if (!file) return nullptr;
    if (CodeToUnicodeMap *hit = unicodeToUnicodeCache->get(file)) return hit;
    CodeToUnicodeMap *map = CodeToUnicodeMap::parseUnicodeToUnicodeFile(file);
    if (map) unicodeToUnicodeCache->add(map);
    return map;
}

tavro::RefPtr<CodeToCidMap> EngineConfig::getCodeToCidMap(const DynString *collection, const DynString *cMapName) {
    if (!collection || !cMapName) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(cMapCacheLock);
    return cMapCache->get(collection, cMapName);
}

namespace tavro {

EngineConfig *GetEngineConfig() { return gEngineConfig.load(); }

void SetEngineConfig(EngineConfig *config) {
    gEngineConfig.store(config);
    // The core's text strings find the resident maps through this lookup.
    SetOutputEncodingLookup(config ? ConfiguredOutputEncodingMap : nullptr);
}

}  // namespace tavro

std::vector<std::string> tavro::TokenizeConfigLine(const char *line) { return Tokenize(line); }

#pragma once
// The engine's process-wide settings: the reference-count lock, the glyph
// name tables, the resident output encodings, the settings of the text
// configuration file, the font and CMap folder tables and small caches of
// Unicode maps and CMaps. One object is created at start-up before any other
// engine object and destroyed after all of them.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "content/font/NameToUnicodeTable.h"
#include "core/DynStringPtr.h"
#include "core/RefPtr.h"

class CodeToUnicodeMap;
class CodeToCidMap;
class CodeToCidMapCache;
class CodeToUnicodeMapCache;
class DynString;
class OutputEncodingMap;
class PtrList;
class StrHash;
class SystemFontTable;
struct FT_LibraryRec_;

namespace tavro {
class RefCountLock;
}

struct FontFileEntry {
    std::string path;  // UTF-8
    int faceIndex = 0;
};

// Font files by font or collection key.
using FontFileTable = std::map<std::string, FontFileEntry, std::less<>>;

struct PSResidentFont16 {
    std::string fontName;
    int writingMode;  // 0 horizontal, 1 vertical
    std::string psFontName;
    std::string encoding;
};

struct KeyBinding {
    int code;     // a character, or one of the key codes of EngineConfig.cpp
    int mods;     // KeyModShift | KeyModCtrl | KeyModAlt
    int context;  // KeyContext bits; 0 = any
    std::vector<std::string> cmds;
};

enum KeyModifier { KeyModShift = 1, KeyModCtrl = 2, KeyModAlt = 4 };

enum PSLevel { psLevel1 = 0, psLevel1Sep, psLevel2, psLevel2Sep, psLevel3, psLevel3Sep };

class EngineConfig {
public:
    // configFileName: UTF-8 path, may be null or empty (then "pellixrc" in
    // the home folder and beside the executable are tried).
    explicit EngineConfig(const char *configFileName);
    ~EngineConfig();
    EngineConfig(const EngineConfig &) = delete;
    EngineConfig &operator=(const EngineConfig &) = delete;

    bool getEnableFreeType();
    bool getDisableFreeTypeHinting();
    bool getAntialias();
    bool setAntialias(const char *text);
    double getMinLineWidth();
    bool getMapUnknownCharNames();
    bool getPrintCommands();
    bool getDrawAnnotations();
    bool getHostFlag();
    bool setHostFlag(const char *text);

    // Unicode value of a glyph name, 0 when unknown.
    uint32_t mapNameToUnicode(const char *glyphName) const;
    // One more reference for the caller, or null.
    OutputEncodingMap *getOutputEncodingMap(const char *encodingName);

    FILE *findCMapFile(const DynString *collection, const DynString *cMapName);
    FILE *findToUnicodeFile(const DynString *name);
    CodeToUnicodeMap *getCidToUnicode(const DynString *collection);
    CodeToUnicodeMap *getUnicodeToUnicode(const DynString *fontName);
    tavro::RefPtr<CodeToCidMap> getCodeToCidMap(const DynString *collection, const DynString *cMapName);

    // --- font files and installed fonts. Paths come back as new UTF-8
    // strings for the caller.
    // Maps the standard 14 fonts, indexes the installed fonts and puts the
    // program's font folder (may be null) first in fontDirs. Only the folder
    // goes in at once: the mapping waits for the first font file lookup and
    // the index for the first search of it, since both read the system's
    // font configuration, which costs more than rendering a simple page.
    void addSystemFontDirs(const char *folder);
    // zapfDingbatsUsable, after the pending standard font mapping.
    bool getZapfDingbatsUsable();
    // A name already present keeps its file.
    void addFontFile(const std::string &fontName, const std::string &path);
    // Indexes the font folders, reads their FontMap files and chooses the
    // CJK defaults, once.
    void scanSystemFonts();
    tavro::DynStringPtr findFontFileByName(const char *fontName, int *faceIndexOut);
    tavro::DynStringPtr findSystemFont(const char *fontName, int *kindOut, int *faceIndexOut);
    tavro::DynStringPtr findSystemFontByPsName(const char *psName, int *kindOut, int *faceIndexOut);
    // The entry's name, with its style (outputs may be null).
    tavro::DynStringPtr findSystemFontDetails(const char *fontName, bool *boldOut, bool *italicOut);
    tavro::DynStringPtr findSystemFontPsName(const char *fontName);
    // The font stored for a collection key ("Adobe-Korea1-SANS"); face 0 and
    // null when there is none.
    tavro::DynStringPtr findCollectionFont(const char *key, int *faceIndexOut);

    // Guards every field below except the CMap cache.
    std::recursive_mutex configLock;
    std::recursive_mutex cMapCacheLock;

    // --- name tables
    NameToUnicodeTable macRomanCodes;
    // The names of the configuration's nameToUnicode files; they go before
    // the built-in glyph lists, which all configurations share.
    NameToUnicodeTable nameToUnicode;

    // --- file and folder tables (the string tables own their DynString
    // values, the encoding table one reference of each map)
    std::unique_ptr<StrHash> cidToUnicodeFiles;                             // collection -> DynString
    std::unique_ptr<StrHash> unicodeToUnicodeFiles;                         // font-name fragment -> DynString
    std::unique_ptr<StrHash> residentEncodings;                             // name -> OutputEncodingMap
    std::unique_ptr<StrHash> unicodeMapFiles;                               // encoding name -> DynString
    std::map<std::string, std::vector<std::string>, std::less<>> cMapDirs;  // collection -> folders
    std::vector<std::string> toUnicodeDirs;
    FontFileTable fontFiles;  // font name -> file
    std::vector<std::string> fontDirs;
    FontFileTable collectionFontFiles;             // key -> file
    std::unique_ptr<SystemFontTable> systemFonts;  // installed and program fonts

    // --- settings without a configuration command
    bool hostFlag = false;
    bool zapfDingbatsUsable = false;
    tavro::DynStringPtr mediaLanguage;
    std::vector<KeyBinding> keyBindings;

    // --- PostScript output
    tavro::DynStringPtr psFile;
    int psPaperWidth = 612, psPaperHeight = 792;
    int psImageableLLX = 0, psImageableLLY = 0, psImageableURX = 612, psImageableURY = 792;
    bool psCrop = true, psExpandSmaller = false, psShrinkLarger = true, psCenter = true, psDuplex = false;
    std::unique_ptr<StrHash> psResidentFonts;  // font name -> DynString PostScript name
    std::vector<PSResidentFont16> psResidentFonts16;
    std::vector<PSResidentFont16> psResidentFontsCC;
    bool psEmbedType1 = true, psEmbedTrueType = true, psEmbedCIDPostScript = true, psEmbedCIDTrueType = true;
    bool psFontPassthrough = false, psPreload = false, psOPI = false, psASCIIHex = false;
    bool psUncompressPreloadedImages = false, psRasterMono = false, psAlwaysRasterize = false;
    double psRasterResolution = 300;
    int psLevel = psLevel2;

    // --- text output
    tavro::DynStringPtr textEncoding;
    int textEOL = 1;  // 0 unix, 1 dos, 2 mac
    bool textPageBreaks = true, textKeepTinyChars = false;

    // --- viewer and rendering
    tavro::DynStringPtr initialZoom;
    bool continuousView = false;
    bool enableT1lib = true, enableFreeType = true, disableFreeTypeHinting = false;
    bool antialias = true, vectorAntialias = true, antialiasPrinting = false;
    bool strokeAdjust = false;
    int screenType = 0;  // 1 dispersed, 2 clustered, 3 stochastic clustered
    int screenSize = -1, screenDotRadius = -1;
    double screenGamma = 1.0, screenBlackThreshold = 0.0, screenWhiteThreshold = 1.0;
    double minLineWidth = 0.0;
    bool drawAnnotations = true, overprintPreview = false;
    bool mapNumericCharNames = true, mapUnknownCharNames = false;
    tavro::DynStringPtr launchCommand, urlCommand, movieCommand;
    bool printCommands = false, errQuiet = false;

private:
    class Parser;
    friend class Parser;

    void readConfigFile(FILE *file, const DynString *fileName);
    void mapStandardFonts(const std::vector<std::string> &folders);
    // Makes the standard font mappings addSystemFontDirs left pending, in
    // the order of its calls, then sets zapfDingbatsUsable; under configLock.
    void settleStandardFonts();
    void checkZapfDingbats();
    // Chooses the default faces of the collection a key names, once, when a
    // font of it is first looked for; under configLock after the scan.
    void settleCollection(const char *key);
    // The same for the collection of a "__TTF__" name (the writer's lookup
    // of a collection's TrueType face).
    void settleTrueTypeAlias(const char *fontName);
    void pickCollectionFonts(const char *collection, const char *const *candidates, const char16_t *sample);
    void pickCollectionTrueType(const char *collection, const char *const *candidates, const char16_t *sample);
    // Whether the face has the sample; flagsOut (may be null) gets its PDF
    // font flags when it has.
    bool faceHasSample(const std::string &path, int faceIndex, const char16_t *sample, int *flagsOut);
    // Replaces the collectionFontFiles entry of key.
    void setCollectionFont(const std::string &key, const std::string &path, int faceIndex);

    OutputEncodingMap *encodingCache[4] = {};
    std::unique_ptr<CodeToUnicodeMapCache> cidToUnicodeCache;
    std::unique_ptr<CodeToUnicodeMapCache> unicodeToUnicodeCache;
    std::unique_ptr<CodeToCidMapCache> cMapCache;
    tavro::RefCountLock *refCountLock;

    // The folders each pending addSystemFontDirs call searches, in call order.
    std::vector<std::vector<std::string>> pendingStandardFonts;
    bool settlingStandardFonts = false;
    bool installedFontsPending = false;
    bool zapfDingbatsChecked = false;
    int settledCollections = 0;  // a bit per collection whose defaults are chosen
};

namespace tavro {

// The process-wide configuration every engine component reads; null until
// the application publishes it.
EngineConfig *GetEngineConfig();
void SetEngineConfig(EngineConfig *config);

// The tokens of one configuration-file line (also the FontMap files' form).
std::vector<std::string> TokenizeConfigLine(const char *line);

}  // namespace tavro

#pragma once
// The index of installed and program font faces: every face of every
// TrueType or OpenType file, under the names of its "name" table, with the
// lookups font substitution, the font engine, the writer and the font list
// make. It lives inside the engine configuration and is used under its
// configLock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct _FcCharSet;

// One indexed name of one face.
struct SystemFontEntry {
    std::string name;  // UTF-8, from MakeFaceName
    bool hasName = false;
    std::string normalizedName;
    int language = 0;  // Windows language id of the names; 0 English, -1 none found
    bool bold = false;
    bool italic = false;
    std::string path;  // UTF-8
    int kind = 2;      // 2 single-font file, 3 collection
    int faceIndex = 0;
    std::string psName;
    bool hasPsName = false;
    std::string normalizedPsName;
};

// One name of a face as the system's font configuration gives it, with
// its language ("en", "ko", ...).
struct InstalledFontName {
    std::string text;
    std::string lang;
};

// A face the system's font configuration lists, with what its cache knows
// of it: the names of the face's "name" table, so that indexing it opens
// no file (the characters it maps are asked for the faces tested).
struct InstalledFontFace {
    std::string path;
    int faceIndex = 0;
    std::string format;  // "TrueType", "CFF", "Type 1", ...
    std::string psName;
    std::vector<InstalledFontName> families, styles, fullNames;  // read for the index
};

// The family and style of a face (name IDs 1 and 2 in one language), the
// full name having replaced a family that neither it nor family + style
// spells.
struct FaceNames {
    std::string family, style;
    bool hasFamily = false, hasStyle = false;
};

// (kind, face name, language, PostScript name, bold, italic, user data);
// false stops the walk.
typedef bool (*SystemFontCallback)(int kind, const char *name, int language, const char *psName, bool bold, bool italic,
                                   void *userData);

class SystemFontTable {
public:
    SystemFontTable() = default;
    ~SystemFontTable();
    SystemFontTable(const SystemFontTable &) = delete;
    SystemFontTable &operator=(const SystemFontTable &) = delete;

    // Indexes one face of a TrueType or OpenType file.
    void addFace(const char *path, int faceIndex, int kind, int language);
    // Indexes every face of a file whose header is a known sfnt version.
    void addFontFileFaces(const char *path, int language);
    // Indexes the faces the system's font configuration lists (in place of
    // the Windows fonts folders) from the names its cache holds, opening no
    // file; runs once.
    void scanInstalledFonts(int language);
    // Indexes every file of a folder (not its sub-folders), once.
    void scanFolder(const std::string &folder, int marker);
    // Aliases from a FontMap file; gives the number added.
    int readFontMap(const char *path);

    // Exact or relaxed search; null when nothing matches.
    const SystemFontEntry *find(const char *name, bool relaxed) const;
    // Calls back for every entry with a name and a PostScript name, after
    // dropping entries whose file no longer opens; gives the number of calls.
    int forEachFont(SystemFontCallback callback, void *userData);
    void sortEntries();

    // The installed files (the system's font configuration, read once):
    // path, face, format and PostScript name.
    const std::vector<InstalledFontFace> &getInstalledFaces();
    // An installed file whose name (without folders) is fileName, or null.
    const InstalledFontFace *findInstalledFile(const std::string &fileName);
    // An installed Type 1 face with that PostScript name, or null.
    const InstalledFontFace *findInstalledType1(const std::string &psName);
    // Whether the face has a glyph for every character of the zero-terminated
    // UTF-16 sample: from the font configuration's character set for an
    // installed face, else from the face itself (opened once per process).
    bool faceHasSample(const std::string &path, int faceIndex, const char16_t *sample);
    // Lets go of the character sets asked for so far; later tests ask
    // again.
    void forgetCharsets();
    // PDF font flags of a face (FontHasGlyphs), read once per process;
    // false when the face does not open.
    bool faceFlags(const std::string &path, int faceIndex, int *flagsOut);

    void setAlias(const std::string &from, const std::string &to) { aliases[from] = to; }

    std::vector<std::unique_ptr<SystemFontEntry>> entries;
    bool scanned = false;
    std::map<std::string, int> scannedFolders;  // folder -> 1 system, 2 program font folder
    std::map<std::string, std::string> aliases;

    // The marker under which the system's own font list is recorded.
    static constexpr const char *kInstalledFontsKey = "fontconfig:";

private:
    // The entries of one face from its English names and, when a language
    // is given, that language's (local null: none).
    void addFaceEntries(const FaceNames &english, const FaceNames *local, int language, const char *path, int faceIndex,
                        int kind, const std::string *psName);
    void addEntry(const std::string &family, const std::string &style, bool haveStyle, int language, const char *path,
                  int faceIndex, int kind, const std::string *psName);

    std::vector<InstalledFontFace> installed;
    std::map<std::pair<std::string, int>, size_t> installedByFace;  // (path, face) -> index in installed
    // File name without folders -> the first such face, made on first use.
    std::unordered_map<std::string, size_t> installedByFileName;
    bool installedRead = false;
    // Names are listed when the index first needs them.
    bool installedNamesRead = false;
    void readInstalledNames();
    InstalledFontFace *installedFace(const char *path, int faceIndex);
    // The character set the configuration holds for an installed face (null
    // when none), asked once per face.
    std::shared_ptr<_FcCharSet> installedCharset(const std::string &path, int faceIndex);
    std::map<std::pair<std::string, int>, std::shared_ptr<_FcCharSet>> charsets;
};

// The comparison form of a font name and the style its suffixes give.
std::string NormalizeFontName(const std::string &name, bool *boldOut, bool *italicOut);
// An entry's name and style flags from a family and a style name.
std::string MakeFaceName(const std::string &family, const std::string *style, bool *boldOut, bool *italicOut);
// Whether the face has a glyph for every character of the zero-terminated
// UTF-16 sample; flagsOut (may be null) gets PDF font flags for the face.
bool FontHasGlyphs(FT_LibraryRec_ *library, const char *path, int faceIndex, const char16_t *sample, int *flagsOut);

namespace tavro {

// The system's default language as a Windows language id (from the locale).
int SystemDefaultLanguage();

// FreeType's library for the duration of a scope; get() is null when it
// could not be made.
class FreeTypeLibrary {
public:
    FreeTypeLibrary();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary &) = delete;
    FreeTypeLibrary &operator=(const FreeTypeLibrary &) = delete;
    FT_LibraryRec_ *get() const { return library; }

private:
    FT_LibraryRec_ *library = nullptr;
};

}  // namespace tavro

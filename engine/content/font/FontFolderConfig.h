#pragma once
// The system's font configuration reduced to what a list of the installed
// font files needs: its font folders and cache folders. Reading every rule
// file of the configuration costs several times more than listing the fonts
// from their caches, and a one-page render pays it once per process.
#include <string>

struct _FcConfig;

namespace tavro {

// The <dir>, <cachedir> and <reset-dirs/> elements of the configuration
// file at path and of the files its <include> elements name (folders by
// their files beginning with a digit and ending in ".conf", in name order),
// in reading order, as the body of one configuration; comments are skipped.
// Empty when path cannot be read.
std::string FontFolderConfigText(const std::string &path);

// The system's whole configuration, rules and fonts, as
// FcInitLoadConfigAndFonts loads it, less that call's scan of the template
// folder: it parses every rule file there is only to list the ones not in
// use (for configuration tools), which costs a third of the load. Falls
// back to FcInitLoadConfigAndFonts when the configuration file does not load
// or names no cache folder (the library then adds its own). The caller
// destroys it; null when nothing loads.
_FcConfig *LoadFullFontConfig();

// The process's configuration with the system's font folders and caches and
// its fonts built, made on first use and kept (fontconfig answers queries
// of one configuration from several threads); the full configuration when
// the main configuration file names no folder; null when neither loads.
// Callers do not destroy it.
_FcConfig *FontFolderConfig();

// The process's full configuration (LoadFullFontConfig), made on first use
// and kept; null when nothing loads. Callers do not destroy it.
_FcConfig *FullFontConfig();

}  // namespace tavro

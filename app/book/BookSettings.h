#pragma once
// The viewer settings a book reads, gathered in one place. Until the
// process-wide viewer settings are read from the profile these are their
// defaults; tests set them through MutableBookSettings.
#include <cstdint>
#include <string>

namespace tavro {

struct BookSettings {
    uint32_t backColor = 0x282828;  // BKColorR/G/B, 0x00BBGGRR
    int pageMargin = 4;
    int drawCenterShadow = 0;
    int centerShadowSize = 40;
    int drawVolumeEffect = 0;
    double deviceResolution = 96;
    int defaultViewMode = 0;
    int defaultPageTurnMode = 2;
    int defaultPageTurnDir = 0;
    int autoPageFace = 0;
    int startAtLeft = 2;
    int readingOrder = 2;
    int drawBookmarkTags = 1;
    int showPageTurnHandle = 0;
    int useGdiplsDev = 0;
    int tileWidth = 600;
    int tileHeight = 400;
    int maxPageImageSizeMB = 5;
    // The profile name under the maker key; the shell sets the program's.
    std::string profileName = "Tavro Editor3.0";
    // The settings key and the open-document list key of the profile.
    std::string settingsKey() const;
    std::string openFileListKey() const;
};

const BookSettings &CurrentBookSettings();
// Settings changed by the book (the tag-drawing switch, the page-turn
// defaults a destroyed book leaves behind) and by tests.
BookSettings &MutableBookSettings();

}  // namespace tavro

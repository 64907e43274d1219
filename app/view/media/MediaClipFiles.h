#pragma once
// The clip files of movie, sound and rendition actions: the play settings
// filled from the action, the media type chosen by content type, the
// temporary-file policy, and the clip itself, written into the document's
// temporary folder (zip packages unpacked) or found beside the document.
// Nothing is written before the document is trusted to play media.
#include <string>
#include <string_view>

class LinkAction;
struct MediaPlaySettings;

namespace tavro {

// Media type numbers that choose the player.
enum MediaType : int {
    kMediaUnknown = 0,
    kMediaFlash = 10,
    kMediaWebLink = 13,
    kMediaGif = 15,
    kMediaSlideShow = 16,
    kMediaAnimation = 17,
    kMediaHtmlPackage = 18,
    kMediaImage = 19,
    kMediaPdf = 20,
};

// Sets mediaType and the extension from the content type; an unknown type
// gives 0 and leaves the extension.
void MediaClipTypeFromMime(MediaPlaySettings &settings, std::string_view contentType);
bool IsTempExtractAllowed(const MediaPlaySettings &settings);
bool IsPackageMediaType(int mediaType);

// Fills the play settings of a movie, rendition or sound action once and
// keeps folder for its clip; other actions are left alone. Writes nothing.
void ExtractActionMediaFile(LinkAction *action, const std::string &folder);
// Once the media may play: writes an embedded clip exclusively under a new
// name in the kept folder (a package is unpacked into a folder there), or
// finds an external one (absolute, a web address, or beside the document).
// Fills clipName, mediaPath and isTempFile; nothing under a refused policy
// or once mediaPath is set.
void PrepareMediaFile(MediaPlaySettings &settings);

}  // namespace tavro

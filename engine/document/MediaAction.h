#pragma once
// The media side of the actions: movies, sounds, renditions, slide shows
// and attachments, with the media descriptions they carry. Parsing and
// preparing only; the document controller plays them through the view's
// media players.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "document/LinkAction.h"

class CachedBlockStream;
class DynString;
class EngineDocument;
class Stream;
class XRefTable;
template <class T>
class RefKeyedCache;

// One point of a quadrilateral.
struct MediaPoint {
    double x;
    double y;
};

// What the document controller fills before playback and the media
// players read. The engine sets the owning action, the screen annotation
// and, for sounds, the hidden window.
struct MediaPlaySettings {
    LinkAction *action = nullptr;  // not owned
    ObjRef screenAnnot = {0, 0};
    int32_t windowType = -1;

    // Filled by the view's clip preparation and read by its players.
    int32_t prepared = 0;
    int32_t mediaType = 0;  // 0 unknown
    std::string extension;  // of the clip's file, "" when unknown
    std::string tempPolicy;
    std::string clipName;
    std::string mediaPath;  // file, package folder or web address
    bool isTempFile = false;
    std::string clipFolder;    // where an embedded clip is written once trusted
    std::string documentPath;  // key of the trust list; "" for none
    int32_t initialOp = 0;     // 0 play, 1 stop, 2 pause, 3 rewind and play, 4 play
    int32_t windowRect[4] = {0, 0, 0, 0};
    int32_t resizable = 0;
    std::string titleText;
    int32_t background[3] = {-1, -1, -1};
    double startTime = 0;
    double span = 0;
    double repeatCount = 1;  // below 1: without end
    int32_t volume = 100;    // percent
    bool showControls = false;
    double duration = 0;  // 0 the media's own, -1 without end, else seconds
    int32_t windowPosition = 4;
    bool titleBar = true;
    int32_t trustState = 0;  // 0 undecided, 1 refused, 2 allowed this time, 3 trusted
};

// One media file, embedded (a stream) or external (a file name).
class MultimediaFile {
public:
    // value is resolved, stored as it stands (a reference names the
    // file); mimeType (may be null) is copied.
    MultimediaFile(const PDFValue *value, const DynString *mimeType, const PDFValue *stored);
    virtual ~MultimediaFile();
    MultimediaFile(const MultimediaFile &) = delete;
    MultimediaFile &operator=(const MultimediaFile &) = delete;

    bool IsOk() const { return stream.isStream() || fileName.isSet(); }
    void SetMimeType(const char *text);
    bool hasEmbeddedStream() const { return stream.isStream(); }
    // The MIME type's text, "" when none.
    const char *getMimeText() const;

    int32_t objNum = -1;
    int32_t objGen = -1;
    PDFValue stream;  // the embedded stream, or none
    tavro::DocumentText fileName;
    tavro::DynStringPtr mimeType;
    tavro::DynStringPtr description;
    tavro::DynStringPtr creationDate;
    tavro::DynStringPtr modDate;
    int32_t size = 0;

private:
    void readStreamParams(const PDFValue *streamValue);
};

class MediaClipData {
public:
    MediaClipData(const PDFValue *clip, const PDFValue *stored);
    virtual ~MediaClipData();
    MediaClipData(const MediaClipData &) = delete;
    MediaClipData &operator=(const MediaClipData &) = delete;
    virtual bool IsOk() const { return file && file->IsOk(); }

    ObjRef ref = {0, 0};
    std::unique_ptr<MultimediaFile> file;
    tavro::DynStringPtr name;
    tavro::DynStringPtr tempFilePolicy;
};

// A timed area of a rendition (the program's TAVRO_SUBTITLES entries).
class MediaSubtitleInfo {
public:
    // Copies the points (four per quadrilateral), putting each
    // quadrilateral in counter-clockwise order.
    MediaSubtitleInfo(int32_t start, int32_t end, tavro::DynStringPtr title, ObjRef pageRef, const MediaPoint *points,
                      int pointCount, int32_t animationNum, int32_t animationDuration, int32_t color);
    virtual ~MediaSubtitleInfo();
    MediaSubtitleInfo(const MediaSubtitleInfo &) = delete;
    MediaSubtitleInfo &operator=(const MediaSubtitleInfo &) = delete;

    int32_t start;  // milliseconds
    int32_t end;
    tavro::DynStringPtr title;  // or null
    int32_t pageNum = 0;
    ObjRef pageRef;
    std::vector<MediaPoint> points;
    int32_t animationNum;
    int32_t animationDuration;
    int32_t color;  // -1 when none
};

// A parsed media rendition, shared through the document's rendition cache.
class Rendition {
public:
    // About 400 renditions, far more than a page's media annotations.
    static constexpr int32_t kCacheByteLimit = 20 * 1024;
    // The document's rendition cache (kCacheByteLimit); null without a
    // table.
    static RefKeyedCache<Rendition> *cacheOf(const XRefTable *xref);

    explicit Rendition(ObjRef ref);
    Rendition(const Rendition &) = delete;
    Rendition &operator=(const Rendition &) = delete;

    virtual bool IsOk() const { return clip && clip->IsOk(); }
    // Resets every field and reads the dictionary; gives IsOk().
    bool Parse(const PDFValue *dict);

    void addRef();
    void release();
    ObjRef getCacheKey() const { return ref; }
    // What one rendition counts for against the cache's byte limit.
    static constexpr int64_t kCacheSize = 40;
    int64_t getCacheSize() const { return kCacheSize; }

    // The defaults are set by reset().
    ObjRef ref;
    int32_t windowType;
    std::unique_ptr<MediaClipData> clip;
    double clipStart;
    double clipEnd;
    tavro::DynStringPtr name;
    int32_t bgRed, bgGreen, bgBlue;  // 0..255, -1 when none
    int32_t floatPosition;
    int32_t floatWidth, floatHeight;
    int32_t titleBar;
    int32_t resizeType;
    int32_t relativeTo;
    tavro::DynStringPtr windowTitle;
    int32_t closeButton;
    int32_t volume;
    int32_t showControls;
    int32_t playerValue;  // read by the media players
    double duration;      // 0 intrinsic, -1 forever, else seconds
    int32_t autoPlay;
    double repeatCount;
    std::vector<std::unique_ptr<MediaSubtitleInfo>> areas;
    ObjRef animation;
    int32_t animationDuration;
    ObjRef completeAnimation;
    int32_t completeAnimationDuration;

    // Deepest selector nesting and longest media clip chain followed.
    static constexpr int kMaxSelectorDepth = 16;
    static constexpr int kMaxClipChain = 64;

protected:
    virtual ~Rendition();

private:
    void reset();
    bool ParseRendition(const PDFValue *dict, int depth);
    void readClipChain(const PDFValue *clipDict);
    void readScreenParams(const PDFValue *sp);
    void readPlayParams(const PDFValue *p);
    void readSubtitles(const PDFValue *dict);
    void readWindowTitle(const PDFValue *tt);

    int32_t refCount = 1;
};

namespace RenditionCache {
// Puts a rendition into the document's cache, which takes a reference.
void add(EngineDocument *doc, Rendition *rendition);
}  // namespace RenditionCache

class LinkMedia : public LinkAction {
public:
    ~LinkMedia() override;
    virtual MultimediaFile *GetMediaFile() const = 0;
    virtual int GetWindowType() const = 0;
    virtual bool HasScreenAnnot() const = 0;
    virtual ObjRef GetScreenAnnotRef() const = 0;

    MediaPlaySettings *getPlaySettings() const { return playSettings.get(); }

protected:
    LinkMedia();
    std::unique_ptr<MediaPlaySettings> playSettings;
};

class LinkMovie : public LinkMedia {
public:
    // A usable movie or null.
    static tavro::RefPtr<LinkMovie> Parse(const PDFValue *movie, const ObjRef *annotRef, const DynString *operation);
    // A movie over a media file (taken over), for RichMedia content.
    LinkMovie(std::unique_ptr<MultimediaFile> file, const ObjRef *annotRef);
    ~LinkMovie() override;

    bool IsOk() const override { return file && file->IsOk(); }
    int GetKind() const override { return actionMovie; }
    MultimediaFile *GetMediaFile() const override { return file.get(); }
    int GetWindowType() const override { return windowType; }
    bool HasScreenAnnot() const override { return screenAnnot.num > 0; }
    ObjRef GetScreenAnnotRef() const override { return screenAnnot; }

    ObjRef screenAnnot = {0, 0};
    int32_t windowType = 3;
    std::unique_ptr<MultimediaFile> file;
    tavro::DynStringPtr operation;
    int32_t playerValue = 4;  // read by the media players
    int32_t width = 100;
    int32_t height = 100;
};

enum SoundEncoding : int32_t {
    soundRaw = 0,
    soundSigned = 1,
    soundMuLaw = 2,
    soundALaw = 3,
};

// The sampling values of a Sound stream's dictionary; false when they
// cannot be played (no rate, an unsupported sample size, no channels).
struct SoundFormat {
    int32_t rate = 0;
    int32_t channels = 1;
    int32_t bits = 8;
    int32_t encoding = soundRaw;
    bool read(const PDFValue *streamValue);
};

class LinkSound : public LinkMedia {
public:
    // A usable sound or null; stored is the stream's value as it stands.
    static tavro::RefPtr<LinkSound> Parse(const PDFValue *sound, const PDFValue *stored, const ObjRef *annotRef);
    LinkSound(std::unique_ptr<MultimediaFile> file, const ObjRef *annotRef, const SoundFormat &format);

    bool IsOk() const override { return file && file->IsOk(); }
    int GetKind() const override { return actionSound; }
    MultimediaFile *GetMediaFile() const override { return file.get(); }
    int GetWindowType() const override { return windowType; }
    bool HasScreenAnnot() const override { return screenAnnot.num > 0; }
    ObjRef GetScreenAnnotRef() const override { return screenAnnot; }

    // Writes the samples as a RIFF WAVE file into output, which the media
    // file then holds in place of the sound stream (MIME type "audio/wav").
    // 1 on success; 0 when there is no embedded stream or the format cannot
    // be played, and output stays the caller's.
    int buildWaveFile(CachedBlockStream *output);

    ObjRef screenAnnot = {0, 0};
    int32_t windowType = 2;
    std::unique_ptr<MultimediaFile> file;
    SoundFormat format;
};

class LinkRendition : public LinkMedia {
public:
    LinkRendition(EngineDocument *doc, const PDFValue *action);
    ~LinkRendition() override;

    bool IsOk() const override { return operation != -1 || script.isSet(); }
    int GetKind() const override { return actionRendition; }
    MultimediaFile *GetMediaFile() const override;
    int GetWindowType() const override { return rendition ? rendition->windowType : 3; }
    bool HasScreenAnnot() const override { return screenAnnot.num > 0; }
    ObjRef GetScreenAnnotRef() const override { return screenAnnot; }

    int GetAreaCount() const;
    MediaSubtitleInfo *GetArea(int i) const;
    // The animation the media description names to play beside the clip.
    bool HasCompanionAnimation() const;
    // {0, 0} without a media description.
    ObjRef GetCompanionAnimation() const;
    // Keeps a copy of the points; null or a count of 0 or less clears them.
    void SetScreenQuads(const MediaPoint *points, int count);

    ObjRef screenAnnot = {0, 0};
    ObjRef renditionRef = {0, 0};
    int32_t operation = -1;  // 0 play, 1 stop, 2 pause, 3 resume, 4 play or resume
    tavro::DocumentText script;
    tavro::RefPtr<Rendition> rendition;
    int32_t selectedArea = -1;  // the current subtitle, -1 none
    // Where the subtitle timer stands: -1 idle, 2n waiting for subtitle n
    // to start, 2n + 1 waiting for it to end.
    int32_t subtitleStep = -1;
    int32_t controllerValue = -1;  // read by the document controller
    std::vector<MediaPoint> screenQuads;
};

// Both actions are renditions of one rendition object whose subtitles lie
// on more than one page (the first subtitle's page and another).
bool IsSameMultiPageSubtitleSet(const LinkAction *a, const LinkAction *b);

class LinkSlideImages : public LinkAction {
public:
    LinkSlideImages(std::unique_ptr<MultimediaFile> file, const ObjRef *annotRef);
    bool IsOk() const override { return file && file->IsOk(); }
    int GetKind() const override { return actionSlideImages; }

    ObjRef screenAnnot = {0, 0};
    int32_t windowType = 3;
    std::unique_ptr<MultimediaFile> file;
};

class LinkFileAttachment : public LinkAction {
public:
    explicit LinkFileAttachment(std::unique_ptr<MultimediaFile> f) : file(std::move(f)) {}
    bool IsOk() const override { return file && file->IsOk() && file->hasEmbeddedStream(); }
    int GetKind() const override { return actionFileAttachment; }

    std::unique_ptr<MultimediaFile> file;
};

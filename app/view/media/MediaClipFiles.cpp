#include "view/media/MediaClipFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "document/MediaAction.h"
#include "zip/ZipExtract.h"

namespace tavro {

namespace {

struct MimeRow {
    const char *mime;
    const char *extension;
    int type;
};

// Exact content types in the order they are tried.
constexpr MimeRow kMimeTable[] = {
    {"audio/aiff", "aiff", 1},
    {"audio/basic", "au", 2},
    {"video/avi", "avi", 3},
    {"audio/midi", "mid", 4},
    {"video/quicktime", "mov", 5},
    {"audio/x-mp3", "mp3", 6},
    {"audio/mpeg", "mp3", 6},
    {"audio/mp4", "mp4", 7},
    {"video/mp4", "mp4", 7},
    {"video/mpeg", "mpg", 8},
    {"application/smil", "smil", 9},
    {"application/x-shockwave-flash", "swf", kMediaFlash},
    {"audio/wav", "wav", 11},
    {"video/movie", "avi", 12},
    {"http/link", "url", kMediaWebLink},
    {"video/x-ms-wmv", "wmv", 14},
    {"image/gif", "gif", kMediaGif},
    {"image/jpeg", "jpg", kMediaImage},
    {"image/png", "png", kMediaImage},
};

struct MimeTail {
    const char *mime;
    const char *extension;
    int type;
};
constexpr MimeTail kAfterImages[] = {
    {"application/pdf", "pdf", kMediaPdf},
    {"application/vnd.tavro.zip-slideshow", "zip", kMediaSlideShow},
    {"application/vnd.tavro.zip-animation", "zip", kMediaAnimation},
    {"application/vnd.tavro.zip-html", "zip", kMediaHtmlPackage},
};

constexpr std::string_view kAlwaysPolicy = "TEMPALWAYS";
constexpr int kCopyBlock = 4096;
// Names tried for one clip before giving up: the folder is the document's
// own, so this many taken names means something else is wrong.
constexpr int kMaxClipNames = 10000;

std::string Utf8Of(const DynString *text) {
    if (!text) return {};
    return tavro::DynStringPtr(TextStringToUtf8(text))->toStdString();
}

// The file specification's name as written, control characters dropped.
std::string ClipNameOf(const MultimediaFile &file) {
    std::string name;
    for (const char c : Utf8Of(file.fileName.get()))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
    return name;
}

void InitMovieOrSound(MediaPlaySettings &s, const MultimediaFile *file, const char *defaultMime) {
    s.prepared = 1;
    s.tempPolicy = kAlwaysPolicy;
    const char *mime = file ? file->getMimeText() : "";
    MediaClipTypeFromMime(s, *mime ? mime : defaultMime);
}

void FillRendition(const LinkRendition &action, MediaPlaySettings &s) {
    s.prepared = 1;
    const Rendition *r = action.rendition.get();
    if (!r) return;
    s.titleText = r->name ? Utf8Of(r->name.get()) : "";
    s.tempPolicy = r->clip && r->clip->tempFilePolicy ? std::string(r->clip->tempFilePolicy->view()) : "";
    s.startTime = r->clipStart;
    s.span = r->clipEnd - r->clipStart;
    s.repeatCount = r->repeatCount;
    s.volume = r->volume;
    s.showControls = r->showControls != 0;
    s.duration = r->duration;
    if (r->bgRed >= 0 && r->bgGreen >= 0 && r->bgBlue >= 0) {
        s.background[0] = r->bgRed;
        s.background[1] = r->bgGreen;
        s.background[2] = r->bgBlue;
    }
    s.windowType = r->windowType;
    if (r->windowType != 0) return;
    s.windowPosition = r->floatPosition;
    s.windowRect[0] = s.windowRect[1] = 0;
    s.windowRect[2] = r->floatWidth;
    s.windowRect[3] = r->floatHeight;
    s.resizable = r->resizeType;
    s.titleBar = r->titleBar != 0;
    if (s.titleBar && r->windowTitle) s.titleText = Utf8Of(r->windowTitle.get());
}

// Creates path exclusively (never through a link); -1 when it exists.
int CreateExclusive(const std::string &path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

bool CopyStream(Stream *stream, int fd) {
    char block[kCopyBlock];
    stream->rewind();
    bool ok = true;
    int n;
    while (ok && (n = stream->readBlock(block, kCopyBlock)) > 0) {
        for (int done = 0; ok && done < n;) {
            const ssize_t wrote = ::write(fd, block + done, size_t(n - done));
            if (wrote < 0 && errno == EINTR) continue;
            ok = wrote > 0;
            done += ok ? int(wrote) : 0;
        }
    }
    stream->close();
    return ::close(fd) == 0 && ok;
}

// Writes the embedded clip under the first free "mediaN.ext" of the folder.
std::string WriteClip(MediaPlaySettings &s, Stream *stream) {
    const std::string base = s.clipFolder.empty() || s.clipFolder.back() == '/' ? s.clipFolder : s.clipFolder + "/";
    for (int n = 0; n < kMaxClipNames; ++n) {
        const std::string path = base + "media" + std::to_string(n) + "." + s.extension;
        const int fd = CreateExclusive(path);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (CopyStream(stream, fd)) return path;
        ::unlink(path.c_str());
        return {};
    }
    return {};
}

// Unpacks the written zip into a new folder beside it and deletes it.
std::string UnpackPackage(const std::string &zipPath) {
    const std::string stem = zipPath.substr(0, zipPath.size() - std::string_view(".zip").size());
    std::string folder;
    for (int n = 1; n < kMaxClipNames && folder.empty(); ++n) {
        const std::string candidate = stem + "_" + std::to_string(n);
        if (::mkdir(candidate.c_str(), S_IRWXU) == 0)
            folder = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (!folder.empty()) ExtractZipArchiveUtf8(zipPath, folder, nullptr);
    ::unlink(zipPath.c_str());
    return folder;
}

void PrepareExternal(MediaPlaySettings &s) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string name = s.clipName;
    for (char &c : name)
        if (c == '\\') c = '/';
    if (!name.empty() && name.front() == '/' && fs::exists(name, error)) {
        s.mediaPath = name;
    } else if (s.clipName.find("http") != std::string::npos) {
        s.mediaPath = s.clipName;
    } else if (!s.documentPath.empty() && !name.empty() && name.front() != '/') {
        // Beside the document, never in the working folder.
        s.mediaPath = (fs::path(s.documentPath).parent_path() / name).lexically_normal().string();
    }
}

}  // namespace

void MediaClipTypeFromMime(MediaPlaySettings &s, std::string_view mime) {
    for (const MimeRow &row : kMimeTable) {
        if (mime == row.mime) {
            s.mediaType = row.type;
            s.extension = row.extension;
            return;
        }
    }
    if (mime.starts_with("image/")) {
        s.mediaType = kMediaImage;
        s.extension = "image";
        return;
    }
    for (const MimeTail &row : kAfterImages) {
        if (mime == row.mime) {
            s.mediaType = row.type;
            s.extension = row.extension;
            return;
        }
    }
    s.mediaType = kMediaUnknown;
}

bool IsTempExtractAllowed(const MediaPlaySettings &s) {
    return s.tempPolicy == "TEMPEXTRACT" || s.tempPolicy == "TEMPACCESS" || s.tempPolicy == kAlwaysPolicy;
}

bool IsPackageMediaType(int type) {
    return type == kMediaSlideShow || type == kMediaAnimation || type == kMediaHtmlPackage;
}

void ExtractActionMediaFile(LinkAction *action, const std::string &folder) {
    const int kind = action ? action->GetKind() : -1;
    if (kind != actionMovie && kind != actionRendition && kind != actionSound) return;
    auto *media = static_cast<LinkMedia *>(action);
    MediaPlaySettings *s = media->getPlaySettings();
    MultimediaFile *file = media->GetMediaFile();
    if (!s || s->prepared || !file) return;
    if (kind == actionMovie) {
        InitMovieOrSound(*s, file, "video/movie");
        const auto *movie = static_cast<LinkMovie *>(action);
        if (movie->windowType == 0) {
            s->windowType = 0;
            s->windowRect[2] = movie->width;
            s->windowRect[3] = movie->height;
            s->resizable = 1;
        }
    } else if (kind == actionSound) {
        InitMovieOrSound(*s, file, "audio/wav");
        s->showControls = true;
    } else {
        FillRendition(*static_cast<LinkRendition *>(action), *s);
    }
    s->clipFolder = folder;
}

void PrepareMediaFile(MediaPlaySettings &s) {
    if (!s.prepared || !s.mediaPath.empty() || !IsTempExtractAllowed(s)) return;
    auto *media = static_cast<LinkMedia *>(s.action);
    MultimediaFile *file = media ? media->GetMediaFile() : nullptr;
    if (!file) return;
    s.clipName = ClipNameOf(*file);
    const char *mime = file->getMimeText();
    if (*mime && s.mediaType == kMediaUnknown) MediaClipTypeFromMime(s, mime);
    if (!file->hasEmbeddedStream()) {
        PrepareExternal(s);
        return;
    }
    if (s.clipName.empty()) s.clipName = s.extension.empty() ? "untitled" : "untitled." + s.extension;
    // Without a folder of the document nothing is written.
    if (s.clipFolder.empty()) return;
    std::string path = WriteClip(s, file->stream.getStream());
    if (path.empty()) return;
    if (IsPackageMediaType(s.mediaType) && s.extension == "zip") path = UnpackPackage(path);
    s.mediaPath = path;
    s.isTempFile = !path.empty();
}

}  // namespace tavro

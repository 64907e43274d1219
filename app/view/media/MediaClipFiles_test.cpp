#include "view/media/MediaClipFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "book/EngineStartup.h"
#include "document/EngineDocument.h"
#include "document/MediaAction.h"
#include "support/ZipBuilder.h"
#include "support/engine/DocumentTestUtil.h"
#include "view/media/MediaPlayerManager.h"

namespace fs = std::filesystem;
using tavro::test::ActionPtr;

namespace {

std::set<std::string> FilesIn(const fs::path &folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto &entry : fs::recursive_directory_iterator(folder, error))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

std::string ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of this test inside the instance's private folder, emptied.
fs::path ClipFolder(const std::string &name) {
    const fs::path folder = fs::path(GetAppTempFolder()) / ("clips-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A document with embedded streams (objects from 6 on, in order) for
// rendition actions that name them.
struct ClipDoc {
    std::unique_ptr<EngineDocument> doc;
    ActionPtr action;
    MediaPlaySettings &settings() { return *static_cast<LinkMedia *>(action.get())->getPlaySettings(); }
};

ClipDoc MakeRendition(const std::string &clipDict, const std::vector<std::string> &streams = {}) {
    tavro::test::PagedDocBuilder p(1);
    p.b.addObject("<< /Subtype /Screen /Rect [0 0 1 1] >>");  // 6
    for (const std::string &data : streams) p.b.addStream("", data);
    ClipDoc d{tavro::test::OpenPdfBytes(p.build()), nullptr};
    d.action = tavro::test::ParseActionText(d.doc.get(),
                                            "<< /S /Rendition /OP 0 /AN 6 0 R /R << /S /MR /C " + clipDict + " >> >>");
    return d;
}

std::string Embedded(const std::string &mime, const std::string &name, int stream, const char *policy) {
    std::string d = "<< /S /MCD ";
    if (!mime.empty()) d += "/CT (" + mime + ") ";
    d += "/D << /Type /Filespec ";
    if (!name.empty()) d += "/F (" + name + ") ";
    d += "/EF << /F " + std::to_string(stream) + " 0 R >> >> ";
    if (policy) d += "/P << /TF (" + std::string(policy) + ") >> ";
    return d + ">>";
}

TEST(MediaClipFiles, ContentTypesChooseTypeAndExtension) {
    struct Case {
        const char *mime;
        int type;
        const char *extension;
    } cases[] = {
        {"audio/aiff", 1, "aiff"},
        {"audio/basic", 2, "au"},
        {"video/avi", 3, "avi"},
        {"audio/midi", 4, "mid"},
        {"video/quicktime", 5, "mov"},
        {"audio/x-mp3", 6, "mp3"},
        {"audio/mpeg", 6, "mp3"},
        {"audio/mp4", 7, "mp4"},
        {"video/mp4", 7, "mp4"},
        {"video/mpeg", 8, "mpg"},
        {"application/smil", 9, "smil"},
        {"application/x-shockwave-flash", 10, "swf"},
        {"audio/wav", 11, "wav"},
        {"video/movie", 12, "avi"},
        {"http/link", 13, "url"},
        {"video/x-ms-wmv", 14, "wmv"},
        {"image/gif", 15, "gif"},
        {"image/jpeg", 19, "jpg"},
        {"image/png", 19, "png"},
        {"image/tiff", 19, "image"},
        {"application/pdf", 20, "pdf"},
        {"application/vnd.tavro.zip-slideshow", 16, "zip"},
        {"application/vnd.tavro.zip-animation", 17, "zip"},
        {"application/vnd.tavro.zip-html", 18, "zip"},
        // Exact and case-sensitive: the extension stays as it was.
        {"Audio/wav", 0, "keep"},
        {"audio/wave", 0, "keep"},
        {"", 0, "keep"},
    };
    for (const Case &c : cases) {
        MediaPlaySettings s;
        s.mediaType = 99;
        s.extension = "keep";
        tavro::MediaClipTypeFromMime(s, c.mime);
        EXPECT_EQ(s.mediaType, c.type) << c.mime;
        EXPECT_EQ(s.extension, c.extension) << c.mime;
    }
}

TEST(MediaClipFiles, OnlyThreePoliciesAllowExtraction) {
    const fs::path folder = ClipFolder("policy");
    struct Case {
        const char *policy;  // null: none
        bool written;
    } cases[] = {{"TEMPALWAYS", true}, {"TEMPEXTRACT", true}, {"TEMPACCESS", true},
                 {"TEMPNEVER", false}, {nullptr, false},      {"tempalways", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.policy ? c.policy : "(none)");
        ClipDoc d = MakeRendition(Embedded("audio/wav", "a.wav", 7, c.policy), {"RIFF"});
        ASSERT_NE(d.action, nullptr);
        tavro::ExtractActionMediaFile(d.action.get(), folder.string());
        EXPECT_EQ(d.settings().prepared, 1);
        tavro::PrepareMediaFile(d.settings());
        EXPECT_EQ(!d.settings().mediaPath.empty(), c.written);
        EXPECT_EQ(d.settings().isTempFile, c.written);
        if (!c.written) {
            EXPECT_TRUE(d.settings().clipName.empty());
        }
    }
}

TEST(MediaClipFiles, EmbeddedClipsGetNewNamesWithTheirExtension) {
    const fs::path folder = ClipFolder("names");
    ClipDoc first = MakeRendition(Embedded("video/mp4", "", 7, "TEMPALWAYS"), {"one"});
    ClipDoc second = MakeRendition(Embedded("video/mp4", "b.mp4", 7, "TEMPALWAYS"), {"two"});
    ClipDoc untyped = MakeRendition(Embedded("", "", 7, "TEMPALWAYS"), {"three"});
    for (ClipDoc *d : {&first, &second, &untyped}) {
        tavro::ExtractActionMediaFile(d->action.get(), folder.string());
        tavro::PrepareMediaFile(d->settings());
        ASSERT_FALSE(d->settings().mediaPath.empty());
        EXPECT_EQ(fs::path(d->settings().mediaPath).parent_path(), folder);
    }
    EXPECT_EQ(first.settings().clipName, "untitled.mp4");
    EXPECT_EQ(fs::path(first.settings().mediaPath).extension(), ".mp4");
    EXPECT_NE(first.settings().mediaPath, second.settings().mediaPath);
    EXPECT_EQ(ReadAll(first.settings().mediaPath), "one");
    EXPECT_EQ(ReadAll(second.settings().mediaPath), "two");
    EXPECT_EQ(untyped.settings().clipName, "untitled");
    EXPECT_EQ(untyped.settings().mediaPath.back(), '.');  // no extension after the dot
    // Prepared once: a second call writes nothing new.
    tavro::PrepareMediaFile(first.settings());
    EXPECT_EQ(FilesIn(folder).size(), 3u);
}

TEST(MediaClipFiles, ExternalClipsAreFoundBesideTheDocumentOrKeptAsAddresses) {
    const fs::path folder = ClipFolder("external");
    const fs::path docFolder = folder / "docs";
    fs::create_directories(docFolder / "sub");
    std::ofstream(docFolder / "near.wav") << "x";
    struct Case {
        const char *name;
        std::string expected;
    } cases[] = {
        {"near.wav", (docFolder / "near.wav").string()},
        {"sub/far.wav", (docFolder / "sub/far.wav").string()},
        {"sub\\\\back.wav", (docFolder / "sub/back.wav").string()},
        {"media/httpclip.wav", "media/httpclip.wav"},
        {"http://example.org/a.wav", "http://example.org/a.wav"},
        {"../up.wav", (folder / "up.wav").string()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClipDoc d = MakeRendition(std::string("<< /S /MCD /CT (audio/wav) /D << /Type /Filespec /F (") + c.name +
                                  ") >> /P << /TF (TEMPACCESS) >> >>");
        ASSERT_NE(d.action, nullptr);
        d.settings().documentPath = (docFolder / "doc.pdf").string();
        tavro::ExtractActionMediaFile(d.action.get(), folder.string());
        tavro::PrepareMediaFile(d.settings());
        EXPECT_EQ(d.settings().mediaPath, c.expected);
        EXPECT_FALSE(d.settings().isTempFile);
    }
    // Without a document path a relative name is not looked up in the
    // working folder.
    ClipDoc d = MakeRendition("<< /S /MCD /D << /F (CMakeCache.txt) >> /P << /TF (TEMPACCESS) >> >>");
    tavro::ExtractActionMediaFile(d.action.get(), folder.string());
    tavro::PrepareMediaFile(d.settings());
    EXPECT_TRUE(d.settings().mediaPath.empty());
}

TEST(MediaClipFiles, PackagesAreUnpackedInsideTheirFolderOnly) {
    const fs::path folder = ClipFolder("package");
    const std::string zip =
        tavro::test::ZipBuilder().add("slide1.png", "png").add("../outside.txt", "x").add("/abs.txt", "y").build();
    ClipDoc d = MakeRendition(Embedded("application/vnd.tavro.zip-slideshow", "show.zip", 7, "TEMPALWAYS"), {zip});
    tavro::ExtractActionMediaFile(d.action.get(), folder.string());
    tavro::PrepareMediaFile(d.settings());
    const fs::path package = d.settings().mediaPath;
    ASSERT_TRUE(fs::is_directory(package)) << package;
    EXPECT_EQ(package.parent_path(), folder);
    EXPECT_EQ(ReadAll(package / "slide1.png"), "png");
    // The zip is gone, and nothing lies outside the package folder.
    for (const std::string &name : FilesIn(folder)) EXPECT_TRUE(name.starts_with(package.filename().string())) << name;
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
}

TEST(MediaClipFiles, RefusedTrustWritesNothingAndTempFilesStayInside) {
    const fs::path folder = ClipFolder("trust");
    plat::Window *window = reinterpret_cast<plat::Window *>(0x10);
    bool allow = false;
    MediaPlayerManager::SetTrustCheck([&](const tavro::BookMediaPlay &, plat::Window *) { return allow; });
    MediaPlayerManager::SetPlayerFactory([](const tavro::BookMediaPlay &, plat::Window *, const plat::ui::Rect &) {
        return std::unique_ptr<IMediaPlayer>();
    });
    ClipDoc d = MakeRendition(Embedded("audio/wav", "a.wav", 7, "TEMPALWAYS"), {"RIFF"});
    tavro::ExtractActionMediaFile(d.action.get(), folder.string());
    tavro::BookMediaPlay play;
    play.settings = &d.settings();
    EXPECT_EQ(MediaPlayerManager::CreatePlayer(window, play, {}), nullptr);
    EXPECT_TRUE(FilesIn(folder).empty());

    allow = true;
    MediaPlayerManager::CreatePlayer(window, play, {});
    ASSERT_EQ(FilesIn(folder).size(), 1u);
    // A path outside the private folder is never deleted.
    const fs::path outside = fs::temp_directory_path() / "tavro-media-outside.txt";
    std::ofstream(outside) << "keep";
    MediaPlayerManager::AddTempFile(window, outside.string());
    MediaPlayerManager::DeleteTempFiles(window);
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_TRUE(fs::exists(outside));
    fs::remove(outside);
    MediaPlayerManager::SetTrustCheck(nullptr);
    MediaPlayerManager::SetPlayerFactory(nullptr);
}

}  // namespace

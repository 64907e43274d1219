#pragma once
// A one-page document opened for editing under an engine configuration of
// the test's own, with the editor's font manager at hand (header only:
// users link the fonts library).
#include <memory>
#include <string>

#include "content/EngineConfig.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/TestEngineConfig.h"
#include "support/writer/EditSession.h"
#include "writer/fonts/FontManager.h"

namespace tavro::test {

constexpr const char *kNanumGothicPath = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
constexpr const char *kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A catalog, one page of 400 x 300 and the extra catalog entries.
inline std::string OnePagePdf(const std::string &catalogExtra = "", const std::string &extraObjects = "") {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
    if (!extraObjects.empty()) b.addObject(extraObjects);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct FontSession {
    // config: engine configuration text ("fontFile NAME PATH" lines).
    explicit FontSession(const std::string &config, const std::string &pdf = OnePagePdf()) {
        configs.load(config);
        path = dir.writeFile("doc.pdf", pdf);
        session = OpenForEdit(path);
        if (session) fonts = dynamic_cast<FontManager *>(session->editor->GetFontManager());
        // The tests choose the collection and fallback themselves.
        if (fonts) {
            fonts->SetDefaultCollection(nullptr);
            fonts->SetFontFallback(0);
        }
    }
    CDocUpdateEditor *editor() const { return session->editor.get(); }
    XRefTable *xref() const { return session->xref(); }

    TestEngineConfig configs;
    TempDir dir;
    std::string path;
    std::unique_ptr<EditSession> session;
    FontManager *fonts = nullptr;
};

// The installed fonts standing for the standard ones, for drawing saved
// files in the scope of one object.
struct SystemFontsConfig {
    SystemFontsConfig() {
        config.addSystemFontDirs(nullptr);
        tavro::SetEngineConfig(&config);
    }
    ~SystemFontsConfig() { tavro::SetEngineConfig(nullptr); }
    SystemFontsConfig(const SystemFontsConfig &) = delete;
    SystemFontsConfig &operator=(const SystemFontsConfig &) = delete;
    ::EngineConfig config{nullptr};
};

}  // namespace tavro::test

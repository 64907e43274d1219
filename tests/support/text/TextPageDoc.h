#pragma once
// Documents for tests of page text (TextDocBytes.h) opened with the
// engine's configuration in place, and a stand-in for the document
// controller that owns the page text service as the controller does.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "document/ArticleThread.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/text/TextDocBytes.h"
#include "text/PDFTextExtractor.h"

namespace tavro::test {

// The engine configuration the text device needs, for one test's life.
class TextTestEngine {
public:
    TextTestEngine() : config(new EngineConfig(nullptr)) { tavro::SetEngineConfig(config.get()); }
    ~TextTestEngine() { tavro::SetEngineConfig(nullptr); }
    TextTestEngine(const TextTestEngine &) = delete;
    TextTestEngine &operator=(const TextTestEngine &) = delete;

private:
    std::unique_ptr<EngineConfig> config;
};

// Owns the document, its lock, its article threads and, made on first
// use, the page text service, as the document controller does.
class TextBookStandIn {
public:
    explicit TextBookStandIn(const std::string &bytes) : doc(OpenPdfBytes(bytes)) {
        if (doc && doc->isOk()) {
            doc->setDocumentLock(&documentLock);
            threads = std::make_unique<ArticleThreadList>(doc->getCatalog()->getThreads(), doc->getCatalog());
        }
    }
    ~TextBookStandIn() {
        if (text) text->Shutdown();
    }
    CPDFTextExtractor *GetTextPage() {
        if (!doc || !doc->isOk()) return nullptr;
        if (!text) {
            text = std::make_unique<CPDFTextExtractor>();
            text->Init(doc.get());
            text->useOpLists = 1;
            text->SetArticleThreads(threads.get());
        }
        return text.get();
    }
    EngineDocument *document() const { return doc.get(); }

private:
    std::recursive_mutex documentLock;
    std::unique_ptr<EngineDocument> doc;
    std::unique_ptr<ArticleThreadList> threads;
    std::unique_ptr<CPDFTextExtractor> text;
};

}  // namespace tavro::test

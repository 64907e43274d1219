#pragma once
// A test whose engine configuration takes the installed fonts for the
// standard fonts, with a temporary folder and one open document (header
// only: users link the engine).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/EngineConfig.h"
#include "document/EngineDocument.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"

namespace tavro::test {

class SystemFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = new EngineConfig(nullptr);
        config->addSystemFontDirs(nullptr);
        SetEngineConfig(config);
    }
    void TearDown() override {
        doc.reset();
        SetEngineConfig(nullptr);
        delete config;
    }
    // The document of bytes, kept until the next one or the test's end.
    EngineDocument *open(const std::string &bytes) {
        doc = OpenPdfFile(dir, bytes, "page.pdf");
        EXPECT_TRUE(doc->isOk());
        return doc.get();
    }
    EngineConfig *config = nullptr;
    TempDir dir;
    std::unique_ptr<EngineDocument> doc;
};

}  // namespace tavro::test

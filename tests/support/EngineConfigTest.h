#pragma once
// A test whose engine configuration is set up as the application starts
// it: the configuration makes the lock that shared resources count their
// references under, and the installed base fonts stand in for the standard
// fonts.
#include <gtest/gtest.h>

#include "content/EngineConfig.h"

namespace tavro::test {

class EngineConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = new EngineConfig(nullptr);
        config->addSystemFontDirs(nullptr);
        SetEngineConfig(config);
    }
    void TearDown() override {
        SetEngineConfig(nullptr);
        delete config;
    }
    EngineConfig *config = nullptr;
};

}  // namespace tavro::test

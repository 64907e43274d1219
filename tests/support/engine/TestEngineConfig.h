#pragma once
// Engine configurations read from text, published as the engine's for the
// life of a test, with a home folder of their own so that no configuration
// of the machine is read (header only: users link the engine).
#include <memory>
#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "core/EngineFiles.h"
#include "support/TempDir.h"

namespace tavro::test {

class TestEngineConfig {
public:
    TestEngineConfig() { SetEngineHomeDir(home.path().c_str()); }
    ~TestEngineConfig() {
        SetEngineConfig(nullptr);
        loaded.clear();
        SetEngineHomeDir("");
    }
    TestEngineConfig(const TestEngineConfig &) = delete;
    TestEngineConfig &operator=(const TestEngineConfig &) = delete;

    // The configuration of text, now the engine's; those loaded before it
    // stay until the end.
    EngineConfig *load(const std::string &text) {
        const std::string path = folder.writeFile("engine" + std::to_string(loaded.size()) + ".cfg", text);
        loaded.push_back(std::make_unique<EngineConfig>(path.c_str()));
        SetEngineConfig(loaded.back().get());
        return loaded.back().get();
    }

    TempDir home;
    TempDir folder;  // where the configuration files are written

private:
    std::vector<std::unique_ptr<EngineConfig>> loaded;
};

}  // namespace tavro::test

#include "core/ReplacedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/EngineFiles.h"
#include "support/TempDir.h"

namespace {

// A folder that cannot take the new file fails both faces with its code:
// the platform's in lastError(), the engine's in LastSystemErrorCode.
TEST(ReplacedFile, AMissingFolderFailsWithItsCode) {
    tavro::test::TempDir dir;
    const std::string path = dir.file("missing/doc.pdf");
    plat::ReplacedFile platform;
    EXPECT_EQ(platform.Open(path.c_str()), nullptr);
    EXPECT_EQ(platform.lastError(), ENOENT);
    EXPECT_FALSE(platform.Commit());

    SetLastSystemErrorCode(0);
    tavro::ReplacedFile engine;
    EXPECT_EQ(engine.Open(path.c_str()), nullptr);
    EXPECT_EQ(LastSystemErrorCode.load(), ENOENT);
    EXPECT_FALSE(engine.Commit());
}

}  // namespace

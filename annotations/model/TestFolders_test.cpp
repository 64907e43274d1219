// The model tests keep the user's annotation folder (default styles) in a
// folder of their own, never the real one.
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

class AnnotationFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
    tavro::test::TempDir dir;
};

[[maybe_unused]] ::testing::Environment *const kFolders =
    ::testing::AddGlobalTestEnvironment(new AnnotationFolderEnvironment);

}  // namespace

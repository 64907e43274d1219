#include "book/DocumentKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

TEST(DocumentKey, AddressesIgnoreCaseAndPathsDoNot) {
    EXPECT_EQ(MakeDocumentKey("http://example.org/a.pdf"), "A9D897DE72162F1EC2E4696B3E760209");
    EXPECT_EQ(MakeDocumentKey("HTTP://EXAMPLE.ORG/A.PDF"), "A9D897DE72162F1EC2E4696B3E760209");
    // A path that names no file is hashed as given, without a time.
    EXPECT_EQ(MakeDocumentKey("/no/such/File.pdf"), "3AFA409ACB95C1434639B6CE38DF3254");
    EXPECT_NE(MakeDocumentKey("/no/such/File.pdf"), MakeDocumentKey("/no/such/FILE.PDF"));
}

TEST(DocumentKey, ExistingFilesAddTheirTime) {
    tavro::test::TempDir dir;
    const std::string path = dir.writeFile("a.pdf", "x");
    const std::string first = MakeDocumentKey(path);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first, MakeDocumentKey(path));
    // Touching the file changes the key.
    struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_NE(MakeDocumentKey(path), first);
}

TEST(DocumentKey, EachBookGetsItsOwnPrivateFolder) {
    tavro::test::TempDir dir;
    const std::string a = tavro::MakeDocTempFolderIn(dir.path(), "KEY", 1);
    const std::string b = tavro::MakeDocTempFolderIn(dir.path(), "KEY", 2);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(tavro::MakeDocTempFolderIn(dir.path(), "KEY", 1), a);  // the same book finds it again
    // A file or a link in its place is replaced by a directory.
    const std::string c = tavro::MakeDocTempFolderIn(dir.path(), "KEY", 3);
    ASSERT_EQ(rmdir(c.c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), c.c_str()), 0);
    EXPECT_EQ(tavro::MakeDocTempFolderIn(dir.path(), "KEY", 3), c);
    struct stat link;
    ASSERT_EQ(lstat(c.c_str(), &link), 0);
    EXPECT_TRUE(S_ISDIR(link.st_mode));
    struct stat st;
    ASSERT_EQ(lstat(a.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(tavro::MakeDocTempFolderIn("", "KEY", 1).empty());
    EXPECT_TRUE(tavro::MakeDocTempFolderIn(dir.file("missing/deeper"), "KEY", 1).empty());
}

}  // namespace

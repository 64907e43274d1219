#include "core/EngineFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "support/TempDir.h"

namespace {

std::string take(DynString *s) { return tavro::DynStringPtr(s)->toStdString(); }

TEST(GetDirPart, Separators) {
    struct {
        const char *path;
        const char *dir;
    } cases[] = {
        {"C:", "C:"}, {"a/b\\c", "a"},  {"a\\b\\c", "a\\b"}, {"/x", ""},
        {"name", ""}, {"C:name", "C:"}, {"a/b/c", "a/b"},    {"", ""},
    };
    for (auto &c : cases) EXPECT_EQ(take(GetDirPart(c.path)), c.dir) << c.path;
    EXPECT_EQ(take(GetDirPart(nullptr)), "");

    DynString *p = DynString::fromCStr("/a");
    AppendPathComponent(p, "b c");
    EXPECT_EQ(take(p), "/a/b c");
}

std::vector<std::string> readLines(const std::string &content, int size) {
    FILE *f = tmpfile();
    fwrite(content.data(), 1, content.size(), f);
    rewind(f);
    std::vector<std::string> lines;
    char buf[64];
    while (ReadFileLine(buf, size, f)) lines.push_back(buf);
    fclose(f);
    return lines;
}

TEST(ReadFileLine, LineEnds) {
    using L = std::vector<std::string>;
    EXPECT_EQ(readLines("ab\r\n", 3), (L{"ab", "\r\n"}));
    EXPECT_EQ(readLines("a\r\nX", 3), (L{"a\r", "\n", "X"}));
    EXPECT_EQ(readLines("a\rb\nc\r\nd", 64), (L{"a\r", "b\n", "c\r\n", "d"}));
    EXPECT_EQ(readLines("\r\r\n", 64), (L{"\r", "\r\n"}));
    EXPECT_EQ(readLines("abcdefg", 4), (L{"abc", "def", "g"}));
    EXPECT_EQ(readLines("", 64), L{});
    EXPECT_EQ(readLines("abc", 1), L{});
}

TEST(EngineFiles, OpenAndDeleteSetTheErrorCode) {
    tavro::test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    std::string missing = dir.file("missing");
    EXPECT_EQ(OpenFileUtf8(missing.c_str(), "rb"), nullptr);
    EXPECT_EQ(LastSystemErrorCode, ENOENT);
    EXPECT_FALSE(DeleteFileUtf8(missing.c_str()));
    EXPECT_EQ(LastSystemErrorCode, ENOENT);

    // Paths are used as they are: no length limit, backslashes are names.
    std::string sub = dir.file(std::string(200, 'd'));
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string longPath = sub + "/" + std::string(100, 'f') + "\\x";
    ASSERT_GT(longPath.size(), 300u);
    FILE *f = OpenFileUtf8(longPath.c_str(), "wb+x");  // mode cut to "wb+"
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LastSystemErrorCode, 0);
    fputs("data", f);
    fclose(f);
    EXPECT_TRUE(DeleteFileUtf8(longPath.c_str()));
    EXPECT_EQ(LastSystemErrorCode, 0);
    struct stat st;
    EXPECT_NE(stat(longPath.c_str(), &st), 0);
}

TEST(EngineFiles, TempNamesAreRandomAndCreatedExclusively) {
    tavro::test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    int tagObject = 0;
    const void *tag = &tagObject;
    char tagText[32];
    snprintf(tagText, sizeof tagText, "%lx", reinterpret_cast<unsigned long>(tag));

    std::string a = take(MakeTempFileName(dir.path().c_str(), "_objstm_", tag));
    std::string b = take(MakeTempFileName(dir.path().c_str(), "_objstm_", tag));
    EXPECT_EQ(a.rfind(dir.path() + "/_objstm_", 0), 0u) << a;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find(tagText), std::string::npos) << "the name carries the tag pointer";
    std::string c = take(MakeTempFileName(dir.path().c_str(), nullptr, nullptr));
    EXPECT_EQ(c.rfind(dir.path() + "/_tmp_", 0), 0u) << c;

    tavro::DynStringPtr path;
    FILE *f = tavro::CreateTempFileExclusive(dir.path().c_str(), "_pg_", &path);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->toStdString().rfind(dir.path() + "/_pg_", 0), 0u);
    struct stat st;
    ASSERT_EQ(lstat(path->getCString(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fputs("xyz", f), 1);
    rewind(f);
    char buf[4] = {};
    EXPECT_EQ(fread(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "xyz");
    fclose(f);

    EXPECT_EQ(tavro::CreateTempFileExclusive(dir.file("no/such").c_str(), "_t_", &path), nullptr);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(LastSystemErrorCode, ENOENT);
}

TEST(DirReader, ListsEntriesWithKinds) {
    tavro::test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    dir.writeFile("file.txt", "x");
    dir.writeFile("sub/inner", "y");
    std::map<std::string, bool> seen;
    DirReader reader(dir.path().c_str());
    while (std::unique_ptr<DirEntry> e = reader.next()) seen[e->getName()->toStdString()] = e->isDir();
    EXPECT_EQ(reader.next().get(), nullptr);
    EXPECT_EQ(seen, (std::map<std::string, bool>{{".", true}, {"..", true}, {"file.txt", false}, {"sub", true}}));

    DirReader none(dir.file("absent").c_str());
    EXPECT_EQ(none.next().get(), nullptr);
}

TEST(EngineFolders, SettingsAndHome) {
    const char *home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(take(GetHomeDir()), home);
    }

    std::string longDir(2000, 't');
    SetEngineTempDir(longDir.c_str());
    EXPECT_EQ(std::string(tavro::GetEngineTempDir()), longDir.substr(0, 1024));
    SetEngineTempDir("/tmp/engine");
    SetEngineTempDir("");
    SetEngineTempDir(nullptr);
    EXPECT_STREQ(tavro::GetEngineTempDir(), "/tmp/engine");

    tavro::SetEngineHomeDir("/home/someone");
    EXPECT_EQ(take(GetHomeDir()), "/home/someone");
}

}  // namespace

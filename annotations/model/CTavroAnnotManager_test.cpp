// The manager: list order, filters, removal, default styles and their file
// shared between processes.
#include "annotations/model/CTavroAnnotManager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotShapes.h"

namespace {

std::unique_ptr<CTavroAnnotation> Model(int type, int page, const char16_t *author = u"kim") {
    CTavroAnnotManager maker;
    std::unique_ptr<CTavroAnnotation> m(maker.CreateModel(type));
    m->page = page;
    m->author = author;
    return m;
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        unlink(CTavroAnnotManager::DefaultsPath().c_str());
        unlink((CTavroAnnotManager::DefaultsPath() + ".lock").c_str());
    }
};

TEST_F(ManagerTest, FactoryByKey) {
    CTavroAnnotManager m;
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17}) {
        std::unique_ptr<CTavroAnnotation> a(m.CreateModel(type));
        ASSERT_TRUE(a) << type;
        EXPECT_EQ(a->type, type);
        EXPECT_EQ(a->subject.empty(), false) << type;
    }
    for (int type : {0, 14, 15, 16, 18, -1}) EXPECT_EQ(m.CreateModel(type), nullptr) << type;
    std::unique_ptr<CTavroAnnotation> typewriter(m.CreateModel(1010));
    EXPECT_EQ(typewriter->GetVariant(), 1);
    EXPECT_EQ(CTavroAnnotManager::StyleKey(*typewriter), 1010);
}

TEST_F(ManagerTest, ModelsStaySortedByPage) {
    CTavroAnnotManager m;
    for (int page : {1, 3, 3, 5}) m.AddAnnotation(Model(6, page));
    EXPECT_EQ(m.AddAnnotation(Model(7, 3)), 3);
    EXPECT_EQ(m.GetAnnotation(3)->type, 7);
    EXPECT_EQ(m.AddAnnotation(Model(7, 0)), 0);
    EXPECT_EQ(m.AddAnnotation(Model(7, 9)), 6);
    EXPECT_EQ(m.GetAnnotation(7), nullptr);
    EXPECT_EQ(m.GetAnnotation(-1), nullptr);
    m.GetAnnotation(2)->annotNumber = 42;
    EXPECT_EQ(m.FindByObjNum(42), 2);
    EXPECT_EQ(m.FindByObjNum(43), -1);
    EXPECT_EQ(m.IndexOf(m.GetAnnotation(4)), 4);
    EXPECT_EQ(m.RegisterAuthor(u"kim"), 0);
    EXPECT_EQ(m.RegisterAuthor(u"lee"), 1);
    EXPECT_EQ(m.GetAuthorName(1), u"lee");
    EXPECT_EQ(m.GetAuthorName(5), u"");
}

TEST_F(ManagerTest, Filters) {
    CTavroAnnotManager m;
    m.AddAnnotation(Model(6, 1, u"kim"));
    m.AddAnnotation(Model(7, 2, u"lee"));
    EXPECT_EQ(m.HasShownAnnots(), 2);
    EXPECT_EQ(m.IsShown(m.GetAnnotation(0), 2), 0);
    EXPECT_EQ(m.IsShown(m.GetAnnotation(0), -1), 1);
    EXPECT_EQ(m.IsShown(nullptr, -1), 0);
    m.m_showAllAuthors = 0;
    EXPECT_EQ(m.HasShownAnnots(), 0);
    EXPECT_EQ(m.ShowAuthor(u"lee"), 1);
    EXPECT_EQ(m.ShowAuthor(u"lee"), 1);
    EXPECT_EQ(m.HasShownAnnots(), 1);
    EXPECT_EQ(m.IsShown(m.GetAnnotation(1), 2), 1);
    m.m_showAllTypes = 0;
    m.m_shownTypes = {6};
    EXPECT_EQ(m.HasShownAnnots(), 0);
}

TEST_F(ManagerTest, RemovingKeepsSpecialModels) {
    CTavroAnnotManager m;
    std::vector<int> removedAttachments;
    m.removeAttachment = [&](int number) { removedAttachments.push_back(number); };
    m.AddAnnotation(Model(6, 1));
    std::unique_ptr<CTavroAnnotation> toggle = Model(6, 1);
    toggle->brem = std::make_unique<CBremInfo>();
    m.AddAnnotation(std::move(toggle));
    std::unique_ptr<CTavroAnnotation> drag = Model(11, 2);
    drag->dragDrop = std::make_unique<DragDropInfo>();
    m.AddAnnotation(std::move(drag));
    m.AddAnnotation(Model(13, 2));
    std::unique_ptr<CTavroAnnotation> file = Model(12, 3);
    file->annotNumber = 77;
    m.AddAnnotation(std::move(file));
    m.RemoveAnnotation(9, 0);
    EXPECT_EQ(m.GetCount(), 5);
    m.RemoveAnnotation(-1, 1);
    ASSERT_EQ(m.GetCount(), 3);
    EXPECT_TRUE(m.GetAnnotation(0)->brem);
    EXPECT_TRUE(m.GetAnnotation(1)->dragDrop);
    EXPECT_EQ(m.GetAnnotation(2)->type, 13);
    EXPECT_EQ(removedAttachments, (std::vector<int>{77}));
    m.RemoveAnnotation(0, 0);
    EXPECT_EQ(m.GetCount(), 2);
    m.Reset();
    EXPECT_EQ(m.GetCount(), 0);
}

TEST_F(ManagerTest, TalkModelsAndNames) {
    CTavroAnnotManager m;
    CTavroRectangleAnnot r(2, 10, 10, 50, 50);
    m.AddTalkModel({u"Talk-15", r.ToXml()});
    EXPECT_TRUE(m.HasModel(u"talk-15"));
    EXPECT_FALSE(m.HasModel(u"Talk-1"));
    EXPECT_EQ(m.m_changed, 1);
    m.ClearModified();
    EXPECT_EQ(m.m_changed, 0);
    m.AddTalkModel({u"bad", "<nothing/>"});
    EXPECT_EQ(m.GetCount(), 1);
}

TEST_F(ManagerTest, DefaultStyles) {
    {
        CTavroAnnotManager m;
        CTavroAnnotation *typewriter = m.GetDefaultStyle(1010);
        ASSERT_TRUE(typewriter);
        EXPECT_EQ(static_cast<CTavroFreeTextAnnot *>(typewriter)->typewriter, 1);
        EXPECT_EQ(m.GetDefaultStyle(14), nullptr);
        m.ClearDefaults();

        CTavroFreeTextAnnot style(1, 1, 0, 0, 10, 10);
        style.color = 0x123456;
        style.fontSize = 20;
        EXPECT_EQ(m.SaveAsDefaultStyle(&style), 1);
        auto *saved = static_cast<CTavroFreeTextAnnot *>(m.m_defaults.at(1010).get());
        EXPECT_EQ(saved->typewriter, 1);
        EXPECT_EQ(saved->fontSize, 20);

        m.SetDefaultAuthor(u"park");
        CTavroFreeTextAnnot fresh(1, 1, 0, 0, 5, 5);
        EXPECT_EQ(m.ApplyDefaultStyle(&fresh), 1);
        EXPECT_EQ(fresh.color, 0x123456u);
        EXPECT_EQ(fresh.author, u"park");
        CTavroLineAnnot line(1, 0, 0, 1, 1);
        EXPECT_EQ(m.ApplyDefaultStyle(&line), 0);
    }
    // A new manager reads them back.
    CTavroAnnotManager again;
    ASSERT_EQ(again.m_defaults.count(1010), 1u);
    EXPECT_EQ(again.m_defaults.at(1010)->color, 0x123456u);
}

TEST_F(ManagerTest, DefaultsFileEdgeCases) {
    const std::string path = CTavroAnnotManager::DefaultsPath();
    ASSERT_FALSE(path.empty());
    // The first element of a key wins; unknown types are skipped.
    {
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Annotations>"
               "<Annotation type=\"6\" color=\"1,2,3\" opacity=\"100\"/>"
               "<Annotation type=\"6\" color=\"9,9,9\" opacity=\"100\"/>"
               "<Annotation type=\"15\"/><Annotation type=\"2\" opacity=\"70\"/></Annotations>";
    }
    CTavroAnnotManager m;
    ASSERT_EQ(m.m_defaults.size(), 2u);
    EXPECT_EQ(m.m_defaults.at(6)->color, 0x030201u);
    EXPECT_EQ(m.m_defaults.at(2)->opacity, 70);
    // A damaged file gives no styles.
    {
        std::ofstream out(path);
        out << "<Annotations><Annot";
    }
    EXPECT_TRUE(CTavroAnnotManager().m_defaults.empty());
}

TEST_F(ManagerTest, ALockNeverReleasedTimesOutAndKeepsTheFile) {
    const std::string path = CTavroAnnotManager::DefaultsPath();
    {
        CTavroAnnotManager m;
        m.GetDefaultStyle(6)->opacity = 33;
        ASSERT_EQ(m.SaveDefaultStyles(), 1);
    }
    const std::string before = ReadAll(path);
    const int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    CTavroAnnotManager blocked;  // its load gives up
    EXPECT_TRUE(blocked.m_defaults.empty());
    blocked.GetDefaultStyle(7);
    EXPECT_EQ(blocked.SaveDefaultStyles(), 0);
    EXPECT_EQ(ReadAll(path), before);
    close(fd);
    CTavroAnnotManager after;
    EXPECT_EQ(after.m_defaults.at(6)->opacity, 33);
}

TEST_F(ManagerTest, AFailingSaveKeepsTheOldFile) {
    const std::string path = CTavroAnnotManager::DefaultsPath();
    CTavroAnnotManager m;
    m.GetDefaultStyle(6);
    ASSERT_EQ(m.SaveDefaultStyles(), 1);
    const std::string before = ReadAll(path);
    // Writes beyond a few bytes fail (also for root).
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit tiny = old;
    tiny.rlim_cur = 16;
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    m.GetDefaultStyle(7);
    const int saved = m.SaveDefaultStyles();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(ManagerTest, TwoProcessesSavingLeaveALoadableFile) {
    constexpr int kSaves = 100;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            CTavroAnnotManager m;
            int failures = 0;
            for (int i = 0; i < kSaves; ++i) {
                m.GetDefaultStyle(6 + c)->opacity = i;
                failures += m.SaveDefaultStyles() == 0;
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CTavroAnnotManager m;
    EXPECT_FALSE(m.m_defaults.empty());
    for (const auto &entry : m.m_defaults) EXPECT_EQ(entry.second->opacity, kSaves - 1);
}

}  // namespace

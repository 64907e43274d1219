// The content-service client against the fake service on the loopback
// server: requests byte for byte, answers read, the token kept per machine.
#include "content/ContentService.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"
#include "http/Request.h"
#include "inet/InetExchange.h"
#include "support/LoopbackHttpServer.h"
#include "support/ui/TestOutside.h"
#include "ui/core/MemoryProfile.h"
#include "ui/core/Services.h"

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;
using tavro::test::LoopbackHttpServer;
using tavro::test::RequestHead;

namespace {

class ContentServiceTest : public ::testing::Test {
protected:
    ContentServiceTest() : scoped(Installed()) {}
    void SetUp() override {
        ASSERT_TRUE(server.running());
        saved = plat::GetInetSettings();
        plat::InetSettings trusted = saved;
        trusted.caFile = server.caFile();
        plat::SetInetSettings(trusted);
        ASSERT_TRUE(SetServiceBaseAddress(Utf8ToUtf16(server.url("/"))));
        SetServiceLanguage(u"ENG");
        SetServiceIdentity({"TavroReader", "TavroReader", "0123456789abcdef0123456789abcdef"});
    }
    void TearDown() override {
        plat::SetInetSettings(saved);
        SetServiceLanguage(u"");
        SetServiceBaseAddress(u"");
    }
    plat::Services Installed() {
        plat::Services set;
        set.profile = &profile;
        set.launcher = &launcher;
        return set;
    }
    std::string requestLine(size_t index) const {
        std::string head = RequestHead(server.requests().at(index));
        return head.substr(0, head.find("\r\n"));
    }
    plat::MemoryProfile profile;
    plat::test::TestLauncher launcher;
    plat::ScopedServices scoped;
    LoopbackHttpServer server{true};
    plat::InetSettings saved;
};

}  // namespace

TEST(ContentServiceParse, Answers) {
    struct Case {
        const char *xml;
        bool ok;
        int32_t code;
        const char16_t *token;
    } cases[] = {
        {"<result><resultStr>DNY,EER12</resultStr></result>", false, 12, u""},
        {"<result><resultStr>NACK</resultStr></result>", true, 0, u""},
        {"<result><resultStr>ACK</resultStr><uploadInfo><token>UP</token></uploadInfo></result>", true, 0, u"UP"},
        {"<result><resultStr>ACK</resultStr><userInfo><token>U</token></userInfo>"
         "<uploadInfo><token>UP</token></uploadInfo></result>",
         true, 0, u"U"},
        {"not xml", false, 255, u""},
        {"<result><resultStr>DNY,EER</resultStr></result>", false, 255, u""},
    };
    for (const Case &c : cases) {
        ServiceUserInfo info;
        EXPECT_EQ(ParseServiceResponse(c.xml, &info), c.ok) << c.xml;
        EXPECT_EQ(info.resultCode, c.code) << c.xml;
        EXPECT_EQ(info.token, c.token) << c.xml;
    }
    ServiceUserInfo big;
    ParseServiceResponse("<result><resultStr>ACK</resultStr><userInfo><cashBalance>4294967301</cashBalance>"
                         "<usedSize>1</usedSize></userInfo><cloudInfo><usedSize>2</usedSize></cloudInfo></result>",
                         &big);
    EXPECT_EQ(big.cashBalance, 4294967301LL);
    EXPECT_EQ(big.usedSize, 2);
}

TEST(ContentServiceAddress, OnlySecureAddressesGetCredentials) {
    EXPECT_FALSE(SetServiceBaseAddress(u"http://service.example"));
    EXPECT_TRUE(GetServiceBaseAddress().empty());
    ServiceUserInfo info;
    EXPECT_FALSE(ServiceLogin(ServiceLoginUrl("a@b", "pw", false), &info));
    EXPECT_TRUE(SetServiceBaseAddress(u"https://service.example/"));
    EXPECT_EQ(GetServiceBaseAddress(), u"https://service.example");
    SetServiceBaseAddress(u"");
}

TEST_F(ContentServiceTest, LogInAutoLogInTicketAndLogOut) {
    ServiceUserInfo info;
    ASSERT_TRUE(ServiceLogin(ServiceLoginUrl("user@example.com", "secret", true), &info));
    EXPECT_EQ(requestLine(0),
              "POST /login/loginConfirm?loginId=dXNlckBleGFtcGxlLmNvbQ==&loginPw=c2VjcmV0&reqProgram=VGF2cm9FRGl0b3I=="
              "&autoLoginYn=Y&lang=eng HTTP/1.1");
    EXPECT_EQ(info.token, u"TOKEN123");
    EXPECT_EQ(info.nickname, u"Kim");
    EXPECT_EQ(info.cashBalance, 4294967301LL);

    ServiceUserInfo refused;
    EXPECT_FALSE(ServiceLogin(ServiceLoginUrl("user@example.com", "wrong", false), &refused));
    EXPECT_EQ(refused.resultCode, 12);

    std::u16string token = u"TOKEN123", nickname, loginId;
    int32_t cash = 0;
    ASSERT_TRUE(ServiceAutoLogin(&token, &nickname, &loginId, &cash));
    EXPECT_EQ(requestLine(2), "POST /login/autoConfirm?token=TOKEN123&lang=eng HTTP/1.1");
    EXPECT_EQ(loginId, u"user@example.com");
    EXPECT_EQ(cash, 5);  // the low 32 bits

    EXPECT_EQ(GetServiceTicket(u"TOKEN123"), u"TICKET42");
    EXPECT_TRUE(OpenServiceAccountPage(u"TOKEN123"));
    ASSERT_FALSE(launcher.opened().empty());
    EXPECT_EQ(launcher.opened().back(), server.url("/mypage/info?ticket=TICKET42&lang=eng"));
    EXPECT_TRUE(OpenServiceSignUpPage());
    EXPECT_EQ(launcher.opened().back(), server.url("/tavroeditor/main/customer/memberJoin?lang=eng"));

    SaveServiceToken("TOKEN123");
    EXPECT_TRUE(ServiceLogout(u"TOKEN123"));
    EXPECT_EQ(LoadServiceToken(), u"");
}

TEST_F(ContentServiceTest, TokenReadsBackOnlyOnTheSameMachine) {
    SaveServiceToken("TOKEN123");
    std::string stored;
    ASSERT_TRUE(plat::ReadString(profile, plat::SettingsKeyPath("TavroReader"), "cvlToken", &stored));
    EXPECT_EQ(stored.find("TOKEN"), std::string::npos);
    EXPECT_EQ(LoadServiceToken(), u"TOKEN123");
    SetServiceIdentity({"TavroReader", "TavroReader", "ffffffffffffffffffffffffffffffff"});
    EXPECT_EQ(LoadServiceToken(), u"");
    profile.write(plat::SettingsKeyPath("TavroReader"), "cvlToken", plat::ProfileValue::String("not hex"));
    EXPECT_EQ(LoadServiceToken(), u"");
}

TEST_F(ContentServiceTest, LogOutClearsTheTokenEvenOffline) {
    SaveServiceToken("TOKEN123");
    SetServiceBaseAddress(u"https://127.0.0.1:1");
    EXPECT_FALSE(ServiceLogout(u"TOKEN123"));
    EXPECT_EQ(LoadServiceToken(), u"");
}

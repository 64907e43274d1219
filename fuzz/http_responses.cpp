// What servers and documents hand the network services: content-service
// answers, talk activations, schemes and Talks documents, cookie texts.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ScratchFolder.h"
#include "base/Utf16.h"
#include "content/ContentService.h"
#include "http/Request.h"
#include "talk/TalkClient.h"
#include "xml/XMLDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The own talker's file lives in a folder of this process.
    static const bool home = [] {
        std::string folder = tavro::fuzz::MakeScratchFolder("fuzz-talk");
        if (!folder.empty()) setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        return true;
    }();
    (void)home;
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    switch (data[0] % 4) {
        case 0: {
            ServiceUserInfo info;
            ParseServiceResponse(text, &info);
            break;
        }
        case 1: {
            CTalkClient client;
            client.Activate(u"D", tavro::LocalTalkActivation());
            client.LoadTalksText(text);
            client.RebuildTalkTree();
            break;
        }
        case 2: {
            // An activation as read, without the requests it may ask for.
            CTalkClient client;
            CXMLDoc xml;
            plat::XmlDocumentRef document = xml.LoadEncodedString(text);
            client.LoadActivation(document ? document->root() : nullptr);
            for (auto &talkClass : client.classes) talkClass->LoadScheme(text);
            break;
        }
        default: {
            std::u16string cookies = plat::Utf8ToUtf16(text);
            CookieMap map;
            ParseCookies(cookies, &map);
            JoinCookies(map);
            UpdateCookieJar(u"http://h/", cookies);
            ClearCookieJar();
            break;
        }
    }
    return 0;
}

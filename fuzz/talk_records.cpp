// Arbitrary bytes read as what peers and documents send the talk client: a
// Talks document (the records stored with a PDF or fetched), a talk class
// scheme and an activation (read without any request); the records then
// get replies and the tree is rebuilt.
#include <cstdint>
#include <memory>
#include <string>

#include "talk/TalkClass.h"
#include "talk/TalkClient.h"
#include "xml/XMLDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::unique_ptr<CTalkClient> client = CreateTalkClient();
    client->LoadTalksText(text);
    for (size_t i = 0; i < client->TopTalkCount() && i < 64; ++i)
        if (CTalk *talk = client->GetTopTalk(i)) {
            talk->GetAppearanceXml();
            talk->GetContent();
            client->CreateTalk(talk, nullptr, u"reply");
        }
    client->RebuildTalkTree();
    CTalkClass scheme;
    scheme.LoadScheme(text);
    CXMLDoc xml;
    if (plat::XmlDocumentRef d = xml.LoadEncodedString(text)) {
        CTalkClient activation;
        activation.LoadActivation(d->root());
        activation.ReadLoginType(d->root());
    }
    return 0;
}

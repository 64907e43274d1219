// The XML wrapper's loader over arbitrary bytes, then the text out, a few
// path reads and a merge of the same text into a small form document.
#include <cstdint>
#include <string>

#include "xml/XMLDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CXMLDoc doc;
    if (!doc.LoadEncodedBuffer(data, size)) return 0;
    const std::u16string text = doc.GetXML();
    doc.GetXMLUtf8();
    std::u16string out;
    const std::string rootName = plat::NodeName(doc.document()->root());
    const std::u16string root(rootName.begin(), rootName.end());
    doc.GetPathText(root, &out);
    doc.GetPathAttribute(root, u"a", &out);
    doc.SetPathText(u"Fuzz.Item[3]", u"x");
    CXMLDoc form;
    form.SetPathText(u"Form.Name", u"n");
    form.MergeXMLText(text);
    return 0;
}

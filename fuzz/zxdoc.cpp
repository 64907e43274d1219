// Arbitrary bytes read as XML, then walked: every node, attribute and a
// search by name.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/DynString.h"
#include "document/ZxDoc.h"

namespace {

int Walk(ZxNode *node, int depth) {
    int n = 1;
    if (node->isElement())
        for (ZxAttr *a = static_cast<ZxElement *>(node)->getFirstAttr(); a; a = a->getNextAttr())
            n += a->getValue()->getLength() > 0;
    for (ZxNode *c = node->getFirstChild(); c; c = c->getNextSibling()) n += Walk(c, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::unique_ptr<ZxDoc> doc = ZxDoc::parse(reinterpret_cast<const char *>(data), uint32_t(size));
    if (!doc) return 0;
    int n = Walk(doc.get(), 0);
    if (ZxElement *e = doc->findElement("rdf:Description")) n += e->getText() != nullptr;
    n += int(doc->getRoot()->findChildElements("a").size());
    return n < 0;
}

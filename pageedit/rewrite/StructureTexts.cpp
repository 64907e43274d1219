#include "pageedit/rewrite/StructureTexts.h"

#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"

using tavro::ScopedValue;

namespace {

// Number-tree levels followed; real trees are a few deep, and a cycle
// ends here.
constexpr int kMaxTreeDepth = 32;
// Kids and Nums entries looked at in one node.
constexpr int kMaxNodeEntries = 1 << 20;

// The value of key in the number tree below node, or none.
bool FindInNumberTree(const PDFValue &node, int key, PDFValue *out, int depth) {
    if (!node.isDict() || depth > kMaxTreeDepth) return false;
    ScopedValue limits, nums, kids;
    node.dictGetResolved("Limits", &limits);
    if (limits->isArray() && limits->arrayGetLength() == 2) {
        ScopedValue lo, hi;
        limits->arrayGetResolved(0, &lo);
        limits->arrayGetResolved(1, &hi);
        if (lo->isInt() && hi->isInt() && (key < lo->getInt() || key > hi->getInt())) return false;
    }
    node.dictGetResolved("Nums", &nums);
    for (int i = 0; nums->isArray() && i + 1 < nums->arrayGetLength() && i < kMaxNodeEntries; i += 2) {
        ScopedValue k;
        nums->arrayGetResolved(i, &k);
        if (k->isInt() && k->getInt() == key) {
            nums->arrayGetResolved(i + 1, out);
            return true;
        }
    }
    node.dictGetResolved("Kids", &kids);
    for (int i = 0; kids->isArray() && i < kids->arrayGetLength() && i < kMaxNodeEntries; ++i) {
        ScopedValue kid;
        kids->arrayGetResolved(i, &kid);
        if (FindInNumberTree(kid.get(), key, out, depth + 1)) return true;
    }
    return false;
}

}  // namespace

int RemoveStructureTexts(XTavroWriter *writer, XRefTable *xref, const PDFValue &pageDict,
                         const std::vector<int> &mcids) {
    if (mcids.empty() || !pageDict.isDict()) return 0;
    ScopedValue structParents, root, parentTree, owners;
    pageDict.dictGetResolved("StructParents", &structParents);
    if (!structParents->isInt()) return 0;
    ScopedValue catalog;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    if (catalog->isDict()) catalog->dictGetResolved("StructTreeRoot", &root);
    if (root->isDict()) root->dictGetResolved("ParentTree", &parentTree);
    if (!FindInNumberTree(parentTree.get(), structParents->getInt(), &owners, 0) || !owners->isArray()) return 0;
    int changed = 0;
    for (int mcid : mcids) {
        if (mcid >= owners->arrayGetLength()) continue;
        ScopedValue element;
        owners->arrayGetRaw(mcid, &element);
        if (!element->isRef()) continue;
        XPDObj *edited = writer->EditObject(element->getRefNum(), element->getRefGen());
        if (!edited || !edited->value.isDict()) continue;
        for (const char *key : {"ActualText", "Alt", "E"}) edited->value.getDict()->remove(key);
        ++changed;
    }
    return changed;
}

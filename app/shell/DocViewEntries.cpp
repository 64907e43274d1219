#include "shell/DocViewEntries.h"

#include <cstring>

#include "core/PDFValue.h"
#include "core/PendingEdits.h"
#include "core/XPDObjBase.h"

namespace tavro {

namespace {

struct LayoutName {
    const char *name;
    int layout;
    int cover;
};
constexpr LayoutName kLayouts[] = {
    {"SinglePage", 1, 0},     {"OneColumn", 3, 0},   {"TwoColumnLeft", 4, 1},
    {"TwoColumnRight", 4, 0}, {"TwoPageLeft", 2, 1}, {"TwoPageRight", 2, 0},
};

constexpr const char *kViewerPreferences = "ViewerPreferences";
constexpr const char *kDirection = "Direction";

// A fresh dictionary holding copies of the entries of source (a
// dictionary or nothing) except the one named skip, so that edits never
// reach a dictionary the parsed document still shares.
PDFValue FreshDictCopy(const PDFValue &source, XRefTable *xref, const char *skip) {
    PDFValue out;
    out.initDict(xref);
    if (!source.isDict()) return out;
    const PDFDict *dict = source.getDict();
    for (int i = 0; i < dict->getLength(); ++i) {
        if (skip && std::strcmp(dict->getKey(i), skip) == 0) continue;
        PDFValue copy;
        dict->getValueAt(i).copyTo(&copy);
        out.getDict()->set(dict->getKey(i), copy);
    }
    return out;
}

}  // namespace

DocViewEntries ReadDocViewEntries(const PDFValue &catalog) {
    DocViewEntries e;
    if (!catalog.isDict()) return e;
    PDFValue prefs;
    catalog.dictGetResolved(kViewerPreferences, &prefs);
    if (prefs.isDict()) {
        PDFValue direction, pageDirection;
        prefs.dictGetResolved(kDirection, &direction);
        if (direction.isName()) e.direction = direction.isName("R2L") ? kDirectionRightToLeft : kDirectionLeftToRight;
        prefs.dictGetResolved("PageDirection", &pageDirection);
        if (pageDirection.isName())
            e.direction = pageDirection.isName("R2L") ? kDirectionRightToLeft : kDirectionLeftToRight;
        direction.clear();
        pageDirection.clear();
    }
    prefs.clear();
    PDFValue layout;
    catalog.dictGetResolved("PageLayout", &layout);
    if (layout.isName())
        for (const LayoutName &l : kLayouts)
            if (layout.isName(l.name)) e.layout = l.layout, e.cover = l.cover;
    layout.clear();
    return e;
}

const char *PageLayoutName(int layout, int cover) {
    switch (layout) {
        case 1: return "SinglePage";
        case 3: return "OneColumn";
        case 2: return cover == 1 ? "TwoPageLeft" : "TwoPageRight";
        case 4: return cover == 1 ? "TwoColumnLeft" : "TwoColumnRight";
        default: return nullptr;
    }
}

bool WriteReadingDirection(PendingEdits *writer, XPDObjBase *catalog, int direction) {
    if (!catalog || !catalog->value.isDict()) return false;
    PDFDict *dict = catalog->value.getDict();
    PDFValue raw;
    dict->getRaw(kViewerPreferences, &raw);
    // A dictionary of its own is edited as the writer's object.
    XPDObjBase *own = raw.isXPDObj()          ? raw.getXPDObj()
                      : raw.isRef() && writer ? writer->EditObject(raw.getRefNum(), raw.getRefGen())
                                              : nullptr;
    raw.clear();
    PDFValue current;
    if (own)
        own->value.copyTo(&current);
    else
        dict->getResolved(kViewerPreferences, &current);
    const bool wasDict = current.isDict();
    PDFValue fresh = FreshDictCopy(current, dict->getXRef(), kDirection);
    current.clear();
    if (direction != kDirectionUndefined) {
        fresh.getDict()->set(kDirection, NameValue(direction == kDirectionRightToLeft ? "R2L" : "L2R"));
    } else if (!wasDict) {
        fresh.clear();
        return true;  // nothing to remove
    } else if (fresh.getDict()->getLength() == 0) {
        fresh.clear();
        dict->remove(kViewerPreferences);
        return true;
    }
    if (own && wasDict) {
        own->value.clear();
        own->value = fresh;
    } else {
        dict->set(kViewerPreferences, fresh);
    }
    return true;
}

bool WritePageLayout(XPDObjBase *catalog, int layout, int cover) {
    if (!catalog || !catalog->value.isDict()) return false;
    if (const char *name = PageLayoutName(layout, cover))
        catalog->value.getDict()->set("PageLayout", NameValue(name));
    else
        catalog->value.getDict()->remove("PageLayout");
    return true;
}

}  // namespace tavro

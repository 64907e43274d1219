#include "pageedit/rewrite/FormFontPruning.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

using tavro::ScopedValue;

// Field trees are shallow; a deeper one is damaged or a loop.
constexpr int kMaxFieldDepth = 64;

// The names a DA string mentions ("/Helv 12 Tf 0 g" gives Helv).
void AddDaNames(const PDFValue &da, std::unordered_set<std::string> &names) {
    if (!da.isString()) return;
    const DynString *s = da.getString();
    const char *p = s->getCString();
    const int n = s->getLength();
    for (int i = 0; i < n; ++i) {
        if (p[i] != '/') continue;
        int j = i + 1;
        while (j < n && !strchr(" \t\r\n\f/[]()<>{}%", p[j]) && p[j] != 0) ++j;
        if (j > i + 1) names.emplace(p + i + 1, size_t(j - i - 1));
        i = j - 1;
    }
}

void CollectFieldDaNames(XRefTable *xref, const PDFValue &fields, std::unordered_set<std::string> &names) {
    std::unordered_set<int32_t> seen;
    struct Item {
        PDFValue array;
        int depth;
    };
    std::vector<Item> work;
    {
        PDFValue copy;
        fields.copyTo(&copy);
        work.push_back({copy, 0});
    }
    while (!work.empty()) {
        Item item = work.back();
        work.pop_back();
        for (int i = 0; item.array.isArray() && i < item.array.arrayGetLength(); ++i) {
            ScopedValue raw, field, da, kids;
            item.array.arrayGetRaw(i, &raw);
            if (raw->isRef() && !seen.insert(raw->getRefNum()).second) continue;
            raw->resolve(xref, &field);
            if (!field->isDict()) continue;
            field->dictGetResolved("DA", &da);
            AddDaNames(da.get(), names);
            field->dictGetResolved("Kids", &kids);
            if (kids->isArray() && item.depth + 1 < kMaxFieldDepth) {
                PDFValue copy;
                kids->copyTo(&copy);
                work.push_back({copy, item.depth + 1});
            }
        }
        item.array.clear();
    }
}

}  // namespace

int PruneFormFonts(CDocUpdateEditor *editor, XRefTable *xref, ScannedXObjectTable &fonts,
                   const std::unordered_set<int32_t> &formFonts) {
    std::unordered_set<int32_t> unused;
    for (int32_t num : formFonts) {
        ScannedXObject *r = FindScanned(fonts, num);
        if (r && r->useCount < 1) unused.insert(num);
    }
    if (unused.empty() || !editor) return 0;
    XPDObj *acro = editor->GetAcroFormObject();
    XTavroIncrementalWriter *writer = editor->GetWriter();
    if (!acro || !writer || !acro->value.isDict()) return 0;
    std::unordered_set<std::string> daNames;
    {
        ScopedValue da, fields;
        acro->value.dictGetResolved("DA", &da);
        AddDaNames(da.get(), daNames);
        acro->value.dictGetResolved("Fields", &fields);
        CollectFieldDaNames(xref, fields.get(), daNames);
    }
    // DR and its Font live in the AcroForm object or in objects of their
    // own; each is edited where it lives.
    ScopedValue drRaw, fontRaw;
    acro->value.dictGetRaw("DR", &drRaw);
    XPDObj *drOwner = drRaw->isRef() ? writer->EditObject(drRaw->getRefNum(), drRaw->getRefGen()) : nullptr;
    PDFValue *drValue = nullptr;
    ScopedValue drDirect;
    if (drOwner) {
        drValue = &drOwner->value;
    } else {
        editor->CopyValue(drRaw.get(), &drDirect, nullptr);
        drValue = &drDirect;
    }
    if (!drValue->isDict()) return 0;
    drValue->dictGetRaw("Font", &fontRaw);
    XPDObj *fontOwner = fontRaw->isRef() ? writer->EditObject(fontRaw->getRefNum(), fontRaw->getRefGen()) : nullptr;
    ScopedValue fontDirect;
    PDFValue *fontValue = nullptr;
    if (fontOwner) {
        fontValue = &fontOwner->value;
    } else {
        editor->CopyValue(fontRaw.get(), &fontDirect, nullptr);
        fontValue = &fontDirect;
    }
    if (!fontValue->isDict()) return 0;
    std::vector<std::string> drop;
    PDFDict *fontDict = fontValue->getDict();
    for (int i = 0; i < fontDict->getLength(); ++i) {
        const PDFValue &v = fontDict->getValueAt(i);
        if (v.isRef() && unused.count(v.getRefNum()) && !daNames.count(fontDict->getKey(i)))
            drop.emplace_back(fontDict->getKey(i));
    }
    if (drop.empty()) return 0;
    for (const std::string &key : drop) fontDict->remove(key.c_str());
    if (!fontOwner) {
        drValue->getDict()->set("Font", fontDirect.release());
    }
    if (!drOwner) {
        acro->value.getDict()->set("DR", drDirect.release());
    }
    return int(drop.size());
}

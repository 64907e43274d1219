#include "document/OptContentConfig.h"

#include <cstring>

#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"

using tavro::ScopedValue;

namespace {

int32_t UsageStateOf(PDFDict *usage, const char *sub, const char *key) {
    ScopedValue d;
    usage->getResolved(sub, &d);
    if (!d->isDict()) return OptContentGroup::usageUnset;
    ScopedValue v;
    d->getDict()->getResolved(key, &v);
    if (!v->isName()) return OptContentGroup::usageUnset;
    return v->isName("ON") ? OptContentGroup::usageOn : OptContentGroup::usageOff;
}

// The catalog's OCProperties as the document holds them now: a
// configuration built anew after an edit (a new layer) sees the edit.
void CurrentOCProperties(EngineDocument *doc, PDFValue *out) {
    XRefTable *xref = doc ? doc->getXRef() : nullptr;
    if (!xref || !doc->getCatalog()) return;
    ScopedValue catalog;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    if (catalog->isDict()) catalog->dictGetResolved("OCProperties", out);
}

// The default configuration dictionary D of the OCProperties of doc.
void DefaultConfig(EngineDocument *doc, PDFValue *out) {
    ScopedValue props;
    CurrentOCProperties(doc, &props);
    if (props->isDict()) props->dictGetResolved("D", out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Groups

OptContentGroup::OptContentGroup(ObjRef refA, tavro::DynStringPtr nameA) : ref(refA), name(std::move(nameA)) {}

std::unique_ptr<OptContentGroup> OptContentGroup::make(ObjRef ref, const PDFValue &dict) {
    ScopedValue name;
    if (dict.isDict()) dict.dictGetResolved("Name", &name);
    if (!name->isString()) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid Name in OCG");
        return nullptr;
    }
    auto group = std::make_unique<OptContentGroup>(ref, tavro::CopyDynString(name->getString()));
    ScopedValue usage;
    dict.dictGetResolved("Usage", &usage);
    if (usage->isDict()) {
        group->viewState = UsageStateOf(usage->getDict(), "View", "ViewState");
        group->printState = UsageStateOf(usage->getDict(), "Print", "PrintState");
        group->exportState = UsageStateOf(usage->getDict(), "Export", "ExportState");
    }
    return group;
}

// ---------------------------------------------------------------------------
// Expressions and memberships

OCVisExpr::OCVisExpr(Kind kindA) : kind(kindA) {}

OCVisExpr::~OCVisExpr() = default;

bool OCVisExpr::isVisible() const {
    switch (kind) {
        case exprGroup: return group->getState();
        case exprNot: return !operands[0]->isVisible();
        case exprAnd:
            for (const auto &e : operands) {
                if (!e->isVisible()) return false;
            }
            return true;
        case exprOr:
            for (const auto &e : operands) {
                if (e->isVisible()) return true;
            }
            return false;
    }
    return true;
}

OptContentMembership::OptContentMembership(ObjRef refA) : ref(refA) {}

OptContentMembership::~OptContentMembership() = default;

void OptContentMembership::addRef() { RefCountAdd(&refCount, 1); }

void OptContentMembership::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

bool OptContentMembership::isVisible() const {
    if (expr) return expr->isVisible();
    if (groups.empty()) return true;
    const size_t n = groups.size();
    size_t on = 0;
    for (const OptContentGroup *g : groups) on += g->getState() ? 1 : 0;
    switch (policy) {
        case policyAllOn: return on == n;
        case policyAnyOff: return on < n;
        case policyAllOff: return on == 0;
        default: return on > 0;
    }
}

OCOrderNode::OCOrderNode(tavro::DynStringPtr labelA, OptContentGroup *groupA)
    : label(std::move(labelA)), group(groupA) {}

// ---------------------------------------------------------------------------
// The configuration

OptContentConfig::OptContentConfig(EngineDocument *doc) : xref(doc ? doc->getXRef() : nullptr) {
    ScopedValue current;
    CurrentOCProperties(doc, &current);
    const PDFValue *props = &current.get();
    if (props->isDict()) {
        ScopedValue ocgs;
        props->dictGetResolved("OCGs", &ocgs);
        if (ocgs->isArray()) {
            for (int i = 0; i < ocgs->arrayGetLength(); ++i) {
                ScopedValue raw;
                ocgs->arrayGetRaw(i, &raw);
                if (!raw->isReference()) continue;
                ScopedValue dict;
                raw->resolve(xref, &dict);
                if (auto g = OptContentGroup::make(raw->getRef(), dict.get())) groups.push_back(std::move(g));
            }
        }
        ScopedValue d;
        props->dictGetResolved("D", &d);
        if (!d->isDict()) {
            EmitEngineError(errSyntaxError, -1, "Missing or invalid default viewing OCCD");
        } else {
            applyOffArray(d.get(), true);
            ScopedValue orderValue;
            d->dictGetResolved("Order", &orderValue);
            if (orderValue->isArray()) {
                int budget = kMaxOrderNodes;
                order = parseOrder(orderValue.get(), 0, &budget);
            }
            ScopedValue as;
            d->dictGetResolved("AS", &as);
            if (as->isArray()) {
                for (int i = 0; i < as->arrayGetLength(); ++i) {
                    ScopedValue app;
                    as->arrayGetResolved(i, &app);
                    if (!app->isDict()) continue;
                    if (auto u = makeUsageApp(app.get())) usageApps.push_back(std::move(u));
                }
            }
        }
    }
    if (!order) order = std::make_unique<OCOrderNode>(nullptr, nullptr);
}

// The memberships go first: they name groups.
OptContentConfig::~OptContentConfig() { memberships.clear(); }

void OptContentConfig::applyOffArray(const PDFValue &defaultConfig, bool report) {
    ScopedValue off;
    defaultConfig.dictGetResolved("OFF", &off);
    if (!off->isArray()) return;
    for (int i = 0; i < off->arrayGetLength(); ++i) {
        ScopedValue raw;
        off->arrayGetRaw(i, &raw);
        if (!raw->isReference()) continue;
        if (OptContentGroup *g = findGroupLocked(raw->getRef()))
            g->setState(false);
        else if (report)
            EmitEngineError(errSyntaxError, -1, "Invalid OCG reference in OFF array in default viewing OCCD");
    }
}

int OptContentConfig::getGroupCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return int(groups.size());
}

OptContentGroup *OptContentConfig::getGroup(int i) const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return groups[size_t(i)].get();
}

OptContentGroup *OptContentConfig::findGroupLocked(ObjRef ref) const {
    for (const auto &g : groups) {
        if (g->getRef() == ref) return g.get();
    }
    return nullptr;
}

OptContentGroup *OptContentConfig::findGroup(int32_t num, int32_t gen) const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return findGroupLocked(ObjRef{num, gen});
}

OptContentGroup *OptContentConfig::groupOf(const PDFValue &value) const {
    return value.isReference() ? findGroupLocked(value.getRef()) : nullptr;
}

OptContentMembership *OptContentConfig::getMembership(const PDFValue *value) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    const bool indirect = value->isReference() && value->getRef().num > 0;
    if (indirect) {
        const ObjRef ref = value->getRef();
        for (const auto &m : memberships) {
            if (m->ref == ref) return tavro::RefPtr<OptContentMembership>(m).release();
        }
    }
    tavro::RefPtr<OptContentMembership> m = makeMembership(value);
    if (m && indirect) memberships.push_back(m);
    return m.release();
}

tavro::RefPtr<OptContentMembership> OptContentConfig::makeMembership(const PDFValue *value) {
    const ObjRef ref = value->isReference() ? value->getRef() : ObjRef{-1, -1};
    auto m = tavro::MakeRef<OptContentMembership>(ref);
    if (OptContentGroup *g = groupOf(*value)) {
        m->groups.push_back(g);
        return m;
    }
    ScopedValue obj;
    value->resolve(xref, &obj);
    if (obj->isDictOfType("OCMD")) {
        ScopedValue ve;
        obj->dictGetRaw("VE", &ve);
        if (ve->isArray()) {
            int budget = kMaxVisExprNodes;
            m->expr = parseVisExpr(ve.get(), 0, &budget);
            return m;
        }
        ScopedValue p;
        obj->dictGetResolved("P", &p);
        if (p->isName("AllOn"))
            m->policy = OptContentMembership::policyAllOn;
        else if (p->isName("AnyOff"))
            m->policy = OptContentMembership::policyAnyOff;
        else if (p->isName("AllOff"))
            m->policy = OptContentMembership::policyAllOff;
        ScopedValue ocgsRaw;
        obj->dictGetRaw("OCGs", &ocgsRaw);
        if (OptContentGroup *g = groupOf(ocgsRaw.get())) {
            m->groups.push_back(g);
        } else {
            ScopedValue ocgs;
            ocgsRaw->resolve(xref, &ocgs);
            if (ocgs->isArray()) appendGroupsOf(ocgs.get(), &m->groups);
        }
        return m;
    }
    // A group that OCGs does not list still switches what it marks.
    std::unique_ptr<OptContentGroup> g = obj->isDictOfType("OCG") ? OptContentGroup::make(ref, obj.get()) : nullptr;
    if (!g) return nullptr;
    m->groups.push_back(g.get());
    groups.push_back(std::move(g));
    return m;
}

void OptContentConfig::appendGroupsOf(const PDFValue &array, std::vector<OptContentGroup *> *list) const {
    for (int i = 0; i < array.arrayGetLength(); ++i) {
        ScopedValue raw;
        array.arrayGetRaw(i, &raw);
        if (OptContentGroup *g = groupOf(raw.get())) list->push_back(g);
    }
}

std::unique_ptr<OCVisExpr> OptContentConfig::parseVisExpr(const PDFValue &value, int depth, int *budget) {
    if (depth > kMaxDepth || --*budget < 0) {
        if (*budget >= -1 || depth > kMaxDepth)
            EmitEngineError(errSyntaxError, -1, "Loop detected in optional content visibility expression");
        return nullptr;
    }
    if (OptContentGroup *g = groupOf(value)) {
        auto node = std::make_unique<OCVisExpr>(OCVisExpr::exprGroup);
        node->group = g;
        return node;
    }
    ScopedValue arr;
    value.resolve(xref, &arr);
    ScopedValue op;
    if (arr->isArray() && arr->arrayGetLength() > 0) arr->arrayGetResolved(0, &op);
    OCVisExpr::Kind kind;
    if (op->isName("Not"))
        kind = OCVisExpr::exprNot;
    else if (op->isName("And"))
        kind = OCVisExpr::exprAnd;
    else if (op->isName("Or"))
        kind = OCVisExpr::exprOr;
    else {
        EmitEngineError(errSyntaxError, -1, "Invalid optional content visibility expression");
        return nullptr;
    }
    if (kind == OCVisExpr::exprNot && arr->arrayGetLength() != 2) {
        EmitEngineError(errSyntaxError, -1, "Invalid optional content visibility expression");
        return nullptr;
    }
    auto node = std::make_unique<OCVisExpr>(kind);
    for (int i = 1; i < arr->arrayGetLength(); ++i) {
        ScopedValue raw;
        arr->arrayGetRaw(i, &raw);
        if (auto sub = parseVisExpr(raw.get(), depth + 1, budget)) node->operands.push_back(std::move(sub));
    }
    if (node->operands.empty()) return nullptr;
    return node;
}

std::unique_ptr<OCOrderNode> OptContentConfig::parseOrder(const PDFValue &value, int depth, int *budget) {
    if (depth > kMaxDepth || --*budget < 0) {
        if (*budget >= -1 || depth > kMaxDepth)
            EmitEngineError(errSyntaxError, -1, "Loop detected in optional content order");
        return nullptr;
    }
    if (OptContentGroup *g = groupOf(value))
        return std::make_unique<OCOrderNode>(tavro::CopyDynString(g->getName()), g);
    ScopedValue arr;
    value.resolve(xref, &arr);
    if (!arr->isArray()) return nullptr;
    const int n = arr->arrayGetLength();
    if (n == 0) return std::make_unique<OCOrderNode>(nullptr, nullptr);
    int first = 0;
    ScopedValue head;
    arr->arrayGetResolved(0, &head);
    tavro::DynStringPtr label;
    if (head->isString()) {
        label = tavro::CopyDynString(head->getString());
        first = 1;
    }
    auto node = std::make_unique<OCOrderNode>(std::move(label), nullptr);
    for (int i = first; i < n; ++i) {
        ScopedValue raw;
        arr->arrayGetRaw(i, &raw);
        std::unique_ptr<OCOrderNode> kid = parseOrder(raw.get(), depth + 1, budget);
        if (!kid) continue;
        if (kid->label || kid->group || node->kids.empty()) {
            node->kids.push_back(std::move(kid));
            continue;
        }
        // An unlabelled array after an entry is that entry's sub-list.
        OCOrderNode *last = node->kids.back().get();
        for (auto &k : kid->kids) last->kids.push_back(std::move(k));
    }
    return node;
}

std::unique_ptr<OCUsageApp> OptContentConfig::makeUsageApp(const PDFValue &dict) {
    ScopedValue event;
    dict.dictGetResolved("Event", &event);
    if (!event->isName()) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid Event in OC Usage Application Dictionary");
        return nullptr;
    }
    auto app = std::make_unique<OCUsageApp>();
    app->event = event->getName();
    ScopedValue cat;
    dict.dictGetResolved("Category", &cat);
    if (cat->isArray()) {
        for (int i = 0; i < cat->arrayGetLength(); ++i) {
            ScopedValue c;
            cat->arrayGetResolved(i, &c);
            if (c->isName()) app->categories.emplace_back(c->getName());
        }
    }
    ScopedValue ocgs;
    dict.dictGetResolved("OCGs", &ocgs);
    if (ocgs->isArray()) appendGroupsOf(ocgs.get(), &app->groups);
    return app;
}

void OptContentConfig::applyUsage(const char *event) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (const auto &app : usageApps) {
        if (strcmp(app->event.c_str(), event) != 0) continue;
        for (OptContentGroup *g : app->groups) {
            bool on = true;
            for (size_t c = 0; c < app->categories.size() && on; ++c) {
                const char *category = app->categories[c].c_str();
                int32_t state = -1;
                if (!strcmp(category, "View"))
                    state = g->getViewState();
                else if (!strcmp(category, "Print"))
                    state = g->getPrintState();
                else if (!strcmp(category, "Export"))
                    state = g->getExportState();
                else if (strcmp(category, "Zoom") != 0 && strcmp(category, "User") != 0 &&
                         strcmp(category, "Language") != 0)
                    on = false;
                if (state == OptContentGroup::usageOn || state == OptContentGroup::usageOff)
                    on = state == OptContentGroup::usageOn;
            }
            g->setState(on);
        }
    }
}

void OptContentConfig::resetToDefault(EngineDocument *doc) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    setAllOn();
    ScopedValue d;
    DefaultConfig(doc, &d);
    if (d->isDict()) applyOffArray(d.get(), false);
}

void OptContentConfig::setAllOn() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (const auto &g : groups) g->setState(true);
}

DynString *OptContentConfig::saveStates() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    const int n = int(groups.size());
    DynString *bits = DynString::fromCStr("");
    for (int byte = 0; byte < (n + 7) / 8; ++byte) {
        int v = 0;
        for (int b = 0; b < 8; ++b) {
            const int i = byte * 8 + b;
            if (i < n && groups[size_t(i)]->getState()) v |= 0x80 >> b;
        }
        bits->appendChar(char(v));
    }
    return bits;
}

void OptContentConfig::restoreStates(const DynString *bits) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    const int n = int(groups.size());
    const int64_t limit = int64_t(bits->getLength()) * 8;
    for (int i = 0; i < n && i < limit; ++i) {
        const uint8_t byte = uint8_t(bits->getCString()[i / 8]);
        groups[size_t(i)]->setState((byte & (0x80 >> (i % 8))) != 0);
    }
}

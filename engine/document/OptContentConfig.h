#pragma once
// Optional content: the document's groups with their on/off states, the
// default configuration's order tree for the layers pane, the usage
// applications that switch groups for viewing, printing and exporting, and
// the memberships through which marked content, XObjects and annotations
// ask whether they are visible.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefPtr.h"

class DynString;
class EngineDocument;
class XRefTable;

class OptContentGroup {
public:
    // Usage states: what the usage dictionary says.
    enum UsageState : int32_t { usageOn = 0, usageOff = 1, usageUnset = 2 };

    OptContentGroup(ObjRef ref, tavro::DynStringPtr name);
    OptContentGroup(const OptContentGroup &) = delete;
    OptContentGroup &operator=(const OptContentGroup &) = delete;

    // The group of a group dictionary, or null after "Missing or invalid
    // Name in OCG".
    static std::unique_ptr<OptContentGroup> make(ObjRef ref, const PDFValue &dict);

    ObjRef getRef() const { return ref; }
    const DynString *getName() const { return name.get(); }
    int32_t getViewState() const { return viewState; }
    int32_t getPrintState() const { return printState; }
    int32_t getExportState() const { return exportState; }
    // Written by the user-interface thread, read by render threads.
    bool getState() const { return state.load(std::memory_order_relaxed) != 0; }
    void setState(bool on) { state.store(on ? 1 : 0, std::memory_order_relaxed); }

private:
    ObjRef ref;
    tavro::DynStringPtr name;
    int32_t viewState = usageUnset;
    int32_t printState = usageUnset;
    int32_t exportState = usageUnset;
    std::atomic<int32_t> state{1};
};

// A visibility expression node: a group, or And / Or / Not over nodes.
class OCVisExpr {
public:
    enum Kind : int32_t { exprGroup = 0, exprAnd = 1, exprOr = 2, exprNot = 3 };

    explicit OCVisExpr(Kind kind);
    ~OCVisExpr();
    OCVisExpr(const OCVisExpr &) = delete;
    OCVisExpr &operator=(const OCVisExpr &) = delete;

    Kind getKind() const { return kind; }
    // Group nodes name one OptContentGroup (not owned); the others own
    // their operands.
    OptContentGroup *getGroup() const { return group; }
    const std::vector<std::unique_ptr<OCVisExpr>> &getOperands() const { return operands; }
    bool isVisible() const;

private:
    friend class OptContentConfig;
    Kind kind;
    OptContentGroup *group = nullptr;
    std::vector<std::unique_ptr<OCVisExpr>> operands;
};

class OptContentMembership {
public:
    enum Policy : int32_t { policyAllOn = 0, policyAnyOn = 1, policyAnyOff = 2, policyAllOff = 3 };

    // ref is (-1, -1) for a direct dictionary.
    explicit OptContentMembership(ObjRef ref);
    OptContentMembership(const OptContentMembership &) = delete;
    OptContentMembership &operator=(const OptContentMembership &) = delete;

    bool isVisible() const;
    void addRef();
    void release();
    int32_t getRefCount() const { return refCount; }

    ObjRef getRef() const { return ref; }
    // Not owned; empty when the membership names no group.
    const std::vector<OptContentGroup *> &getGroups() const { return groups; }
    int32_t getPolicy() const { return policy; }
    OCVisExpr *getVisExpr() const { return expr.get(); }

private:
    friend class OptContentConfig;
    ~OptContentMembership();

    ObjRef ref;
    std::vector<OptContentGroup *> groups;
    int32_t policy = policyAnyOn;
    std::unique_ptr<OCVisExpr> expr;
    int32_t refCount = 1;
};

class OCUsageApp {
public:
    OCUsageApp() = default;
    OCUsageApp(const OCUsageApp &) = delete;
    OCUsageApp &operator=(const OCUsageApp &) = delete;

    const std::string &getEvent() const { return event; }
    const std::vector<std::string> &getCategories() const { return categories; }
    const std::vector<OptContentGroup *> &getGroups() const { return groups; }  // not owned

private:
    friend class OptContentConfig;
    std::string event;
    std::vector<std::string> categories;
    std::vector<OptContentGroup *> groups;
};

class OCOrderNode {
public:
    // label may be null.
    OCOrderNode(tavro::DynStringPtr label, OptContentGroup *group);
    OCOrderNode(const OCOrderNode &) = delete;
    OCOrderNode &operator=(const OCOrderNode &) = delete;

    const DynString *getLabel() const { return label.get(); }
    OptContentGroup *getGroup() const { return group; }
    int getKidCount() const { return int(kids.size()); }
    OCOrderNode *getKid(int i) const { return kids[size_t(i)].get(); }

private:
    friend class OptContentConfig;

    tavro::DynStringPtr label;
    OptContentGroup *group;
    std::vector<std::unique_ptr<OCOrderNode>> kids;
};

class OptContentConfig {
public:
    // Deepest nesting of visibility expressions and order arrays.
    static constexpr int kMaxDepth = 50;
    // Most nodes the order tree and one visibility expression may have: a
    // file can name one array from many places, so depth alone does not
    // bound the work. Real order trees list every layer once; expressions
    // combine a handful of groups.
    static constexpr int kMaxOrderNodes = 1 << 15;
    static constexpr int kMaxVisExprNodes = 1024;

    // Reads the catalog's OCProperties.
    explicit OptContentConfig(EngineDocument *doc);
    ~OptContentConfig();
    OptContentConfig(const OptContentConfig &) = delete;
    OptContentConfig &operator=(const OptContentConfig &) = delete;

    OptContentGroup *findGroup(int32_t num, int32_t gen) const;
    // The membership for an OC value (reference, writer object or direct
    // dictionary) with one reference for the caller, or null. A raw
    // reference: the content layer's resource caches and XObjects hold it
    // in their own slots and give it back with release().
    OptContentMembership *getMembership(const PDFValue *value);
    // Applies every usage application of that event ("View", "Print",
    // "Export").
    void applyUsage(const char *event);
    // All groups on, then the default configuration's OFF groups off.
    void resetToDefault(EngineDocument *doc);
    void setAllOn();
    // One bit per group in list order, most significant first, 1 = on.
    DynString *saveStates() const;
    void restoreStates(const DynString *bits);

    int getGroupCount() const;
    OptContentGroup *getGroup(int i) const;
    const std::vector<std::unique_ptr<OCUsageApp>> &getUsageApps() const { return usageApps; }
    OCOrderNode *getOrder() const { return order.get(); }
    XRefTable *getXRef() const { return xref; }

private:
    OptContentGroup *findGroupLocked(ObjRef ref) const;
    OptContentGroup *groupOf(const PDFValue &value) const;
    // Appends the known groups that the references of array name.
    void appendGroupsOf(const PDFValue &array, std::vector<OptContentGroup *> *list) const;
    tavro::RefPtr<OptContentMembership> makeMembership(const PDFValue *value);
    std::unique_ptr<OCVisExpr> parseVisExpr(const PDFValue &value, int depth, int *budget);
    std::unique_ptr<OCOrderNode> parseOrder(const PDFValue &value, int depth, int *budget);
    std::unique_ptr<OCUsageApp> makeUsageApp(const PDFValue &dict);
    void applyOffArray(const PDFValue &defaultConfig, bool report);

    XRefTable *xref;
    std::vector<std::unique_ptr<OptContentGroup>> groups;
    std::vector<std::unique_ptr<OCUsageApp>> usageApps;
    std::unique_ptr<OCOrderNode> order;
    // The memberships of indirect OC values, each holding a reference.
    std::vector<tavro::RefPtr<OptContentMembership>> memberships;
    // Render threads build memberships while pages are parsed; groups can
    // be added then too.
    mutable std::recursive_mutex lock;
};

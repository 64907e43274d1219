#pragma once
// The parsed actions of a document (an annotation's A or AA, a link's Dest,
// an outline item, a field's AA, a Next chain): one small class per kind.
// Nothing here runs an action; the document controller switches on
// GetKind() and follows Next. Text an action names for the world outside
// (files, parameters, addresses, scripts) is DocumentText: data, never a
// command.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefPtr.h"
#include "document/DocumentText.h"
#include "document/PageDestination.h"

class DynString;
class EngineDocument;
class PtrList;

enum LinkActionKind : int32_t {
    actionGoTo = 0,
    actionGoToR = 1,
    actionLaunch = 2,
    actionURI = 3,
    actionNamed = 4,
    actionMovie = 5,
    actionRendition = 6,
    actionSound = 7,
    actionThread = 9,
    actionSlideImages = 10,
    actionMediaExecute = 11,
    actionJavaScript = 12,
    actionHide = 13,
    actionSubmitForm = 14,
    actionResetForm = 15,
    actionFileAttachment = 16,
    actionSetOCGState = 17,
    actionUnknown = 100,
};

class LinkAction {
public:
    virtual ~LinkAction();
    LinkAction(const LinkAction &) = delete;
    LinkAction &operator=(const LinkAction &) = delete;

    virtual bool IsOk() const = 0;
    virtual int GetKind() const = 0;

    // The factory: action is the action dictionary (resolved), stored the
    // value as it stands in the file (its reference names the action);
    // annotRef (or null) goes to sound actions, defaultPage to subtitle
    // areas of renditions that name no page. A new action or null.
    static tavro::RefPtr<LinkAction> Parse(EngineDocument *doc, const PDFValue *action, const PDFValue *stored,
                                           const ObjRef *annotRef, int defaultPage);
    // A usable media action for a RichMedia annotation, or null.
    static tavro::RefPtr<LinkAction> ParseRichMedia(EngineDocument *doc, const PDFValue *annot, const ObjRef *annotRef);

    // The shared count: one more holder, and the shared release, which
    // deletes the action at zero.
    void addRef();
    void release();
    int32_t getRefCount() const { return refCount; }

    int32_t getObjNum() const { return objNum; }
    int32_t getObjGen() const { return objGen; }
    // Next as stored (null when absent).
    const PDFValue *getNext() const { return &next; }

    int32_t objNum = 0;
    int32_t objGen = 0;
    PDFValue next;

protected:
    LinkAction() { next.initNull(); }

private:
    int32_t refCount = 1;
};

namespace tavro {
using LinkActionPtr = RefPtr<LinkAction>;
}  // namespace tavro

// The file name of a file specification, or null.
DynString *GetFileSpecName(const PDFValue *fileSpec);

class LinkGoTo : public LinkAction {
public:
    LinkGoTo() = default;
    // For an annotation's Dest entry; null when not usable.
    static tavro::RefPtr<LinkGoTo> FromDest(const PDFValue *dest);
    bool IsOk() const override { return dest || namedDest; }
    int GetKind() const override { return actionGoTo; }

    std::unique_ptr<PageDestination> dest;
    tavro::DynStringPtr namedDest;
};

class LinkGoToR : public LinkAction {
public:
    bool IsOk() const override { return fileName.isSet() && (dest || namedDest); }
    int GetKind() const override { return actionGoToR; }

    tavro::DocumentText fileName;
    std::unique_ptr<PageDestination> dest;
    tavro::DynStringPtr namedDest;
    int32_t newWindow = 0;
};

class LinkLaunch : public LinkAction {
public:
    bool IsOk() const override { return fileName.isSet(); }
    int GetKind() const override { return actionLaunch; }

    tavro::DocumentText fileName;
    tavro::DocumentText parameters;
    int32_t newWindow = 1;
};

class LinkURI : public LinkAction {
public:
    bool IsOk() const override { return uri.isSet(); }
    int GetKind() const override { return actionURI; }

    tavro::DocumentText uri;
    // The action's IsMap flag: the click point is appended to the address.
    bool isMap = false;
};

class LinkNamed : public LinkAction {
public:
    bool IsOk() const override { return name != nullptr; }
    int GetKind() const override { return actionNamed; }

    tavro::DynStringPtr name;
};

class LinkArticle : public LinkAction {
public:
    bool IsOk() const override { return threadTitle || threadRef.num > 0 || threadIndex >= 0; }
    int GetKind() const override { return actionThread; }

    tavro::DocumentText fileName;
    tavro::DynStringPtr threadTitle;
    ObjRef threadRef = {0, 0};
    int32_t threadIndex = -1;
    ObjRef beadRef = {0, 0};
    int32_t beadIndex = -1;
};

class LinkMediaExecute : public LinkAction {
public:
    LinkMediaExecute() = default;
    // A command for an annotation directly ("multimedia_play", ...).
    LinkMediaExecute(const char *commandText, ObjRef target);
    bool IsOk() const override { return command && targetAnnot.num > 0; }
    int GetKind() const override { return actionMediaExecute; }

    tavro::DynStringPtr command;
    ObjRef targetAnnot = {0, 0};
};

class LinkJavaScript : public LinkAction {
public:
    bool IsOk() const override { return script.isSet(); }
    int GetKind() const override { return actionJavaScript; }

    tavro::DocumentText script;
};

// A list of raw values copied out of an action (field names, references).
class ActionTargetList {
public:
    ActionTargetList() = default;
    ~ActionTargetList();
    ActionTargetList(const ActionTargetList &) = delete;
    ActionTargetList &operator=(const ActionTargetList &) = delete;
    void append(const PDFValue *v);
    // Element i, null outside 0..count-1.
    const PDFValue *get(int i) const { return i >= 0 && i < count ? &items[i] : nullptr; }
    int getCount() const { return count; }

private:
    PDFValue *items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

class LinkHide : public LinkAction {
public:
    bool IsOk() const override { return targets.getCount() > 0; }
    int GetKind() const override { return actionHide; }
    const PDFValue *getTarget(int i) const { return targets.get(i); }
    int getTargetCount() const { return targets.getCount(); }

    ActionTargetList targets;
    int32_t hide = 1;
};

class LinkSubmitForm : public LinkAction {
public:
    bool IsOk() const override { return url.isSet(); }
    int GetKind() const override { return actionSubmitForm; }

    tavro::DocumentText url;
    int32_t flags = 0;
    ActionTargetList fields;
};

class LinkResetForm : public LinkAction {
public:
    bool IsOk() const override { return true; }
    int GetKind() const override { return actionResetForm; }
    const PDFValue *getField(int i) const { return fields.get(i); }
    int getFieldCount() const { return fields.getCount(); }

    int32_t flags = 0;
    ActionTargetList fields;
};

class LinkSetOCGState : public LinkAction {
public:
    ~LinkSetOCGState() override { state.clear(); }
    bool IsOk() const override { return state.isArray(); }
    int GetKind() const override { return actionSetOCGState; }

    PDFValue state;  // the State array, or none
    int32_t preserveRB = 1;
};

class LinkUnknown : public LinkAction {
public:
    bool IsOk() const override { return name != nullptr; }
    int GetKind() const override { return actionUnknown; }

    tavro::DynStringPtr name;
};

namespace tavro {

// Reads a script entry (a string, or a stream read to its end): a new
// string, or null for anything else. Stops at kMaxScriptBytes.
std::unique_ptr<DynString> ReadScriptValue(const PDFValue *js);
constexpr int kMaxScriptBytes = 64 << 20;

// Longest Next chain read (actions after the first).
constexpr int kMaxNextChain = 256;

// The actions of first's Next chain in the order they run (a dictionary
// or an array of them at each step), each appended to out. An action whose
// object was already met is skipped and a chain past kMaxNextChain ends,
// each with "Loop detected in action chain". Gives the number appended.
int CollectNextActions(EngineDocument *doc, const LinkAction *first, std::vector<LinkActionPtr> *out);

}  // namespace tavro

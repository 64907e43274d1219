#include "document/LinkAction.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DictEntries.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/MediaAction.h"
#include "document/PageDestination.h"

namespace {

constexpr int kScriptBlock = 1000;

void BadAction() { EmitEngineError(errSyntaxWarning, -1, "Bad annotation action"); }

// The destination rules of GoTo and GoToR.
void ReadDestination(const PDFValue *d, std::unique_ptr<PageDestination> *dest, tavro::DynStringPtr *namedDest) {
    if (d->isName()) {
        *namedDest = tavro::MakeDynString(d->getName());
    } else if (d->isString()) {
        *namedDest = tavro::CopyDynString(d->getString());
    } else if (d->isArray()) {
        auto parsed = std::make_unique<PageDestination>(d);
        if (parsed->isOk()) *dest = std::move(parsed);
    } else {
        EmitEngineError(errSyntaxWarning, -1, "Illegal annotation destination");
    }
}

// Raw elements of an array (or a single raw value) that are strings or
// references.
void ReadTargets(const PDFValue *dict, const char *key, ActionTargetList *out, bool singleAllowed) {
    tavro::ScopedValue raw;
    dict->dictGetRaw(key, &raw);
    if (singleAllowed && (raw->isString() || raw->isReference())) {
        out->append(&raw.get());
        return;
    }
    tavro::ScopedValue list;
    dict->dictGetResolved(key, &list);
    if (!list->isArray()) return;
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        tavro::ScopedValue e;
        list->arrayGetRaw(i, &e);
        if (e->isString() || e->isReference()) out->append(&e.get());
    }
}

tavro::LinkActionPtr ParseLaunch(const PDFValue *action) {
    auto a = tavro::MakeRef<LinkLaunch>();
    tavro::ScopedValue f, win;
    action->dictGetResolved("F", &f);
    action->dictGetResolved("Win", &win);
    if (!f->isNull() && !f->isNone()) {
        a->fileName.reset(GetFileSpecName(&f.get()));
    } else if (win->isDict()) {
        tavro::ScopedValue wf, wp;
        win->dictGetResolved("F", &wf);
        a->fileName.reset(GetFileSpecName(&wf.get()));
        win->dictGetResolved("P", &wp);
        if (wp->isString()) a->parameters.reset(DynString::copy(wp->getString()));
    } else {
        EmitEngineError(errSyntaxWarning, -1, "Bad launch-type link action");
    }
    tavro::ReadBoolEntry(action, "NewWindow", &a->newWindow);
    return a;
}

tavro::LinkActionPtr ParseArticle(const PDFValue *action) {
    auto a = tavro::MakeRef<LinkArticle>();
    tavro::ScopedValue f, d, b;
    action->dictGetResolved("F", &f);
    if (f->isString() || f->isDict()) a->fileName.reset(GetFileSpecName(&f.get()));
    action->dictGetResolved("D", &d);
    if (d->isDict())
        a->threadRef = tavro::RawRefEntry(action, "D");
    else if (d->isInt())
        a->threadIndex = d->getInt();
    else if (d->isString())
        a->threadTitle = tavro::CopyDynString(d->getString());
    action->dictGetResolved("B", &b);
    if (b->isDict())
        a->beadRef = tavro::RawRefEntry(action, "B");
    else if (b->isInt())
        a->beadIndex = b->getInt();
    return a;
}

tavro::LinkActionPtr ParseMovieAction(const PDFValue *action) {
    tavro::ScopedValue annot, movie, op;
    action->dictGetResolved("Annotation", &annot);
    if (!annot->isDict()) return nullptr;
    annot->dictGetResolved("Movie", &movie);
    if (!movie->isDict()) return nullptr;
    const ObjRef annotRef = tavro::RawRefEntry(action, "Annotation");
    action->dictGetResolved("Operation", &op);
    const tavro::DynStringPtr operation = op->isString() ? tavro::CopyDynString(op->getString())
                                          : op->isName() ? tavro::MakeDynString(op->getName())
                                                         : tavro::MakeDynString("Play");
    tavro::LinkActionPtr a = LinkMovie::Parse(&movie.get(), &annotRef, operation.get());
    return a;
}

bool IsKnownZipKind(const char *mime) {
    return !std::strcmp(mime, "application/vnd.tavro.zip-slideshow") ||
           !std::strcmp(mime, "application/vnd.tavro.zip-animation") ||
           !std::strcmp(mime, "application/vnd.tavro.zip-html");
}

tavro::LinkActionPtr ParseRenditionAction(EngineDocument *doc, const PDFValue *action, int defaultPage) {
    auto a = tavro::MakeRef<LinkRendition>(doc, action);
    if (!a->IsOk()) return a;
    if (MultimediaFile *file = a->GetMediaFile()) {
        const char *mime = file->getMimeText();
        if (std::strstr(mime, "zip") && !IsKnownZipKind(mime)) file->SetMimeType("application/vnd.tavro.zip-slideshow");
    }
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    for (int i = 0; i < a->GetAreaCount(); ++i) {
        MediaSubtitleInfo *area = a->GetArea(i);
        if (area->pageNum < 1 && area->pageRef.num > 0 && catalog)
            area->pageNum = catalog->findPage(area->pageRef.num, area->pageRef.gen);
        if (area->pageNum < 1) area->pageNum = defaultPage;
    }
    return a;
}

tavro::LinkActionPtr ParseByName(EngineDocument *doc, const char *s, const PDFValue *action, const ObjRef *annotRef,
                                 int defaultPage) {
    if (!std::strcmp(s, "GoTo")) {
        auto a = tavro::MakeRef<LinkGoTo>();
        tavro::ScopedValue d;
        action->dictGetResolved("D", &d);
        ReadDestination(&d.get(), &a->dest, &a->namedDest);
        return a;
    }
    if (!std::strcmp(s, "GoToR")) {
        auto a = tavro::MakeRef<LinkGoToR>();
        tavro::ScopedValue f, d;
        action->dictGetResolved("F", &f);
        a->fileName.reset(GetFileSpecName(&f.get()));
        action->dictGetResolved("D", &d);
        ReadDestination(&d.get(), &a->dest, &a->namedDest);
        tavro::ReadBoolEntry(action, "NewWindow", &a->newWindow);
        return a;
    }
    if (!std::strcmp(s, "Launch")) return ParseLaunch(action);
    if (!std::strcmp(s, "URI")) {
        auto a = tavro::MakeRef<LinkURI>();
        tavro::ScopedValue uri;
        action->dictGetResolved("URI", &uri);
        if (uri->isString())
            a->uri.reset(DynString::copy(uri->getString()));
        else
            EmitEngineError(errSyntaxWarning, -1, "Illegal URI-type link");
        int32_t isMap = 0;
        tavro::ReadBoolEntry(action, "IsMap", &isMap);
        a->isMap = isMap != 0;
        return a;
    }
    if (!std::strcmp(s, "Named")) {
        auto a = tavro::MakeRef<LinkNamed>();
        tavro::ScopedValue n;
        action->dictGetResolved("N", &n);
        if (n->isName()) a->name = tavro::MakeDynString(n->getName());
        return a;
    }
    if (!std::strcmp(s, "Thread")) return ParseArticle(action);
    if (!std::strcmp(s, "Movie")) return ParseMovieAction(action);
    if (!std::strcmp(s, "Rendition")) return ParseRenditionAction(doc, action, defaultPage);
    if (!std::strcmp(s, "Sound")) {
        tavro::ScopedValue sound, raw;
        action->dictGetResolved("Sound", &sound);
        if (!sound->isStream()) return nullptr;
        action->dictGetRaw("Sound", &raw);
        return LinkSound::Parse(&sound.get(), &raw.get(), annotRef);
    }
    if (!std::strcmp(s, "RichMediaExecute")) {
        auto a = tavro::MakeRef<LinkMediaExecute>();
        tavro::ScopedValue cmd;
        action->dictGetResolved("CMD", &cmd);
        if (cmd->isDict()) {
            tavro::ScopedValue c;
            cmd->dictGetRaw("C", &c);
            if (c->isString()) a->command = tavro::CopyDynString(c->getString());
        }
        a->targetAnnot = tavro::RawRefEntry(action, "TA");
        return a;
    }
    if (!std::strcmp(s, "JavaScript")) {
        auto a = tavro::MakeRef<LinkJavaScript>();
        tavro::ScopedValue js;
        action->dictGetResolved("JS", &js);
        a->script.reset(tavro::ReadScriptValue(&js.get()));
        return a;
    }
    if (!std::strcmp(s, "Hide")) {
        auto a = tavro::MakeRef<LinkHide>();
        tavro::ReadBoolEntry(action, "H", &a->hide);
        ReadTargets(action, "T", &a->targets, true);
        return a;
    }
    if (!std::strcmp(s, "SubmitForm")) {
        auto a = tavro::MakeRef<LinkSubmitForm>();
        tavro::ScopedValue f;
        action->dictGetResolved("F", &f);
        if (f->isDict()) {
            tavro::ScopedValue url;
            f->dictGetResolved("F", &url);
            if (url->isString()) a->url.reset(DynString::copy(url->getString()));
        }
        ReadTargets(action, "Fields", &a->fields, false);
        tavro::ReadIntEntry(action, "Flags", &a->flags);
        return a;
    }
    if (!std::strcmp(s, "ResetForm")) {
        auto a = tavro::MakeRef<LinkResetForm>();
        ReadTargets(action, "Fields", &a->fields, false);
        tavro::ReadIntEntry(action, "Flags", &a->flags);
        return a;
    }
    if (!std::strcmp(s, "SetOCGState")) {
        auto a = tavro::MakeRef<LinkSetOCGState>();
        tavro::ScopedValue state;
        action->dictGetResolved("State", &state);
        if (state->isArray() && state->arrayGetLength() > 1) a->state = state.release();
        tavro::ReadBoolEntry(action, "PreserveRB", &a->preserveRB);
        return a;
    }
    auto a = tavro::MakeRef<LinkUnknown>();
    a->name = tavro::MakeDynString(s);
    return a;
}

}  // namespace

// ---------------------------------------------------------------------------

LinkAction::~LinkAction() { next.clear(); }

void LinkAction::addRef() { RefCountAdd(&refCount, 1); }

void LinkAction::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

tavro::LinkActionPtr LinkAction::Parse(EngineDocument *doc, const PDFValue *action, const PDFValue *stored,
                                       const ObjRef *annotRef, int defaultPage) {
    const ObjRef own = stored && stored->isReference() ? stored->getRef() : ObjRef{0, 0};
    if (!action || !action->isDict()) {
        BadAction();
        return nullptr;
    }
    tavro::ScopedValue s;
    action->dictGetResolved("S", &s);
    if (!s->isName()) {
        BadAction();
        return nullptr;
    }
    tavro::LinkActionPtr a = ParseByName(doc, s->getName(), action, annotRef, defaultPage);
    if (!a || !a->IsOk()) return nullptr;
    a->objNum = own.num;
    a->objGen = own.gen;
    a->next.clear();
    action->dictGetRaw("Next", &a->next);
    if (a->next.isNone()) a->next.initNull();
    return a;
}

DynString *GetFileSpecName(const PDFValue *fileSpec) {
    if (fileSpec && fileSpec->isString()) return DynString::copy(fileSpec->getString());
    if (fileSpec && fileSpec->isDict()) {
        for (const char *key : {"DOS", "UF", "F"}) {
            tavro::ScopedValue v;
            fileSpec->dictGetResolved(key, &v);
            if (v->isString()) return DynString::copy(v->getString());
        }
    }
    EmitEngineError(errSyntaxWarning, -1, "Illegal file spec in link");
    return nullptr;
}

tavro::RefPtr<LinkGoTo> LinkGoTo::FromDest(const PDFValue *destValue) {
    auto a = tavro::MakeRef<LinkGoTo>();
    ReadDestination(destValue, &a->dest, &a->namedDest);
    if (a->IsOk()) return a;
    return nullptr;
}

LinkMediaExecute::LinkMediaExecute(const char *commandText, ObjRef target)
    : command(tavro::MakeDynString(commandText)), targetAnnot(target) {}

ActionTargetList::~ActionTargetList() {
    for (int i = 0; i < count; ++i) items[i].clear();
    free(items);
}

void ActionTargetList::append(const PDFValue *v) {
    if (count == capacity) {
        // Bounded by the array in the file the targets come from.
        capacity = capacity ? capacity * 2 : 4;
        items = static_cast<PDFValue *>(ReallocMem(items, static_cast<long long>(capacity) * sizeof(PDFValue)));
    }
    new (&items[count]) PDFValue();
    v->copyTo(&items[count]);
    ++count;
}

// ---------------------------------------------------------------------------

namespace tavro {

std::unique_ptr<DynString> ReadScriptValue(const PDFValue *js) {
    if (js->isString()) return std::unique_ptr<DynString>(DynString::copy(js->getString()));
    if (!js->isStream()) return nullptr;
    Stream *str = js->getStream();
    auto script = std::make_unique<DynString>();
    char block[kScriptBlock];
    str->rewind();
    int n;
    while ((n = str->readBlock(block, kScriptBlock)) > 0) {
        script->appendBytes(block, n);
        if (script->getLength() >= kMaxScriptBytes) {
            EmitEngineError(errSyntaxWarning, -1, "Script stream is too long");
            break;
        }
    }
    str->close();
    return script;
}

namespace {

struct NextWalk {
    EngineDocument *doc;
    std::vector<LinkActionPtr> *out;
    std::set<int32_t> seen;
    int count = 0;
    bool stopped = false;

    void loop() { EmitEngineError(errSyntaxError, -1, "Loop detected in action chain"); }
    // One action value of a Next entry (raw), then its own chain. An
    // action met again is skipped, as the executor skips actions it ran.
    void visit(const PDFValue *raw) {
        if (stopped) return;
        if (raw->isReference() && !seen.insert(raw->getRefNum()).second) return loop();
        if (++count > kMaxNextChain) {
            stopped = true;
            return loop();
        }
        tavro::ScopedValue value;
        raw->resolve(doc ? doc->getXRef() : nullptr, &value);
        if (value->isArray()) return walk(&value.get());
        LinkActionPtr a = LinkAction::Parse(doc, &value.get(), raw, nullptr, 0);
        if (!a) return;
        const LinkAction *parsed = a.get();
        out->push_back(std::move(a));
        walk(parsed->getNext());
    }
    // A Next entry: one action or an array of them.
    void walk(const PDFValue *next) {
        if (next->isArray()) {
            for (int i = 0; i < next->arrayGetLength() && !stopped; ++i) {
                tavro::ScopedValue e;
                next->arrayGetRaw(i, &e);
                visit(&e.get());
            }
        } else if (next->isReference() || next->isDict()) {
            visit(next);
        }
    }
};

}  // namespace

int CollectNextActions(EngineDocument *doc, const LinkAction *first, std::vector<LinkActionPtr> *out) {
    if (!first || !out) return 0;
    NextWalk w{doc, out, {}, 0, false};
    if (first->getObjNum() > 0) w.seen.insert(first->getObjNum());
    const size_t before = out->size();
    w.walk(first->getNext());
    return int(out->size() - before);
}

}  // namespace tavro

// Running a PDF action of the open document and its Next chain: the view's
// tool and layers are offered most kinds first; what they leave, the book
// performs.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/BookMediaPlay.h"
#include "book/BookPageLinks.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/OutsideRequest.h"
#include "commands/CommandIds.h"
#include "core/DynString.h"
#include "core/IntHash.h"
#include "core/PDFValue.h"
#include "core/PtrList.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "document/MediaAction.h"
#include "document/OptContentConfig.h"
#include "document/PageAnnotation.h"
#include "document/PageDestination.h"
#include "forms/DocumentScripts.h"
#include "ui/core/Launcher.h"
#include "ui/core/Services.h"

namespace {

// Actions started from inside actions ("multimedia_play") nest at most this
// deep; Next chains are walked without nesting.
constexpr int kMaxActionDepth = 16;
// A same-window target must be larger than this to be a document.
constexpr int64_t kMinDocumentBytes = 10;
constexpr intptr_t kActivated = DOC_EVENT_ACTIVATE;
constexpr uint32_t kHiddenFlag = 2;
constexpr double kMillisecondsPerSecond = 1000.0;
constexpr int kPlayerPresentation = 3;

std::string Utf8Of(const tavro::DocumentText &text) {
    return text.isSet() ? plat::Utf16ToUtf8(PdfTextToWide(text.get())) : std::string();
}

bool EndsWithNoCase(const std::string &text, const std::string &end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

}  // namespace

int OpenUrlInBrowser(const std::string &address) {
    plat::Launcher *launcher = plat::services().launcher;
    if (!launcher) return 0;
    // Only web and mail addresses, each after the user agreed.
    bool allowed = false;
    for (const char *scheme : {"http://", "https://", "mailto:"})
        allowed = allowed || (address.size() > std::strlen(scheme) &&
                              std::equal(scheme, scheme + std::strlen(scheme), address.begin(),
                                         [](char a, char b) { return a == std::tolower((unsigned char)b); }));
    if (!allowed) return 0;
    return launcher->open(address, "Open this address?\n\n" + address) ? kBrowserStarted : 0;
}

int CPDFBook::ExecuteAction(LinkAction *action, PageAnnotation *annot, IntHash *visited, const char *eventName) {
    return ExecuteActionAt(action, annot, visited, eventName, 0);
}

LinkAction *CPDFBook::GetAnnotTriggerAction(PageAnnotation *annot, const char *trigger) {
    if (!annot || !IsOpen()) return nullptr;
    const std::string name = trigger && *trigger ? trigger : "/";
    const auto key = std::make_tuple(annot->ref.num, annot->ref.gen, name);
    if (auto found = m_triggerActions.find(key); found != m_triggerActions.end()) return found->second.get();
    tavro::LinkActionPtr parsed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
        const PDFValue *dict = annot->getAction(name.c_str());
        if (dict && dict->isDict())
            parsed = LinkAction::Parse(m_renderer->m_doc.get(), dict, dict, &annot->ref, annot->getPageNumber());
    }
    // An absent action is remembered too, so it is looked for once.
    return m_triggerActions.emplace(key, std::move(parsed)).first->second.get();
}

void CPDFBook::RunPageAnnotTrigger(const char *trigger, int page) {
    if (!IsOpen() || !m_bookView || !m_bookView->IsBound() || page < 1 || page > m_pageCount) return;
    PageAnnotationList *list = GetPageAnnotList(page);
    if (!list) return;
    // The actions may change the list: the annotations are taken first.
    std::vector<PageAnnotation *> annots;
    for (int i = 0; i < list->getCount(); ++i)
        if (PageAnnotation *a = list->getAnnot(i)) annots.push_back(a);
    for (PageAnnotation *annot : annots) {
        LinkAction *action = GetAnnotTriggerAction(annot, trigger);
        if (!action) continue;
        if (action->GetKind() == actionRendition) static_cast<LinkRendition *>(action)->selectedArea = -1;
        ExecuteAction(action, annot, nullptr, trigger);
    }
}

int CPDFBook::ExecuteActionAt(LinkAction *action, PageAnnotation *annot, IntHash *visited, const char *eventName,
                              int depth) {
    if (!action || !m_bookView || depth > kMaxActionDepth) return 0;
    std::unique_ptr<IntHash> own;
    if (!visited) {
        own = std::make_unique<IntHash>();
        visited = own.get();
    }
    const int num = action->getObjNum();
    if (num != 0 && visited->lookup(num)) return 0;
    if (num != 0) visited->add(num, reinterpret_cast<void *>(intptr_t(num)));
    int handled = RunActionKind(action, annot, visited, eventName, depth);
    // The Next chain, read once as a flat list (loops and over-long chains
    // end there), each run without following its own Next again.
    if (IsOpen() && action->getNext() && !action->getNext()->isNull() && !action->getNext()->isNone()) {
        std::vector<tavro::LinkActionPtr> chain;
        {
            std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
            tavro::CollectNextActions(m_renderer->m_doc.get(), action, &chain);
        }
        for (const tavro::LinkActionPtr &held : chain) {
            LinkAction *next = held.get();
            const int n = next->getObjNum();
            if (n == 0 || !visited->lookup(n)) {
                if (n != 0) visited->add(n, reinterpret_cast<void *>(intptr_t(n)));
                handled += RunActionKind(next, annot, visited, eventName, depth);
            }
        }
    }
    return handled;
}

int CPDFBook::RunActionKind(LinkAction *action, PageAnnotation *annot, IntHash *visited, const char *eventName,
                            int depth) {
    switch (action->GetKind()) {
        case actionGoTo: {
            auto *go = static_cast<LinkGoTo *>(action);
            if (go->dest) {
                m_bookView->SendEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(go->dest.get()));
                return 1;
            }
            std::unique_ptr<PageDestination> dest =
                LookupNamedDest(go->namedDest ? go->namedDest->getCString() : nullptr);
            if (!dest) return 0;
            m_bookView->SendEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(dest.get()));
            return 1;
        }
        case actionGoToR: return RunGoToR(static_cast<LinkGoToR *>(action));
        case actionLaunch:
        case actionURI: {
            const intptr_t answer = m_bookView->SendEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(action));
            return answer ? int(answer) : 1;
        }
        case actionNamed: return RunNamedAction(static_cast<LinkNamed *>(action));
        case actionMovie:
        case actionSound:
        case actionRendition: RunMediaAction(static_cast<LinkMedia *>(action), annot); return 0;
        case actionMediaExecute:
            return RunMediaExecute(static_cast<LinkMediaExecute *>(action), visited, eventName, depth);
        case actionJavaScript: RunScriptAction(static_cast<LinkJavaScript *>(action), annot, eventName); return 0;
        case actionHide: RunHideAction(static_cast<LinkHide *>(action)); return 0;
        case actionSubmitForm: {
            if (!m_formModel) return 0;
            auto *submit = static_cast<LinkSubmitForm *>(action);
            const std::u16string url = submit->url.isSet() ? PdfTextToWide(submit->url.get()) : std::u16string();
            static const std::u16string kQuizScheme = u"tavrotest:";
            if (m_player && url.compare(0, kQuizScheme.size(), kQuizScheme) == 0) {
                if (m_player->GradeGroup(url.substr(kQuizScheme.size())) >= 1) {
                    MarkAnnotationsChanged();
                    m_bookView->SendEvent(DOC_EVENT_TEST_ACTION, reinterpret_cast<intptr_t>(action));
                }
            } else {
                m_bookView->SendEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(action));
            }
            return 0;
        }
        case actionResetForm: RunResetForm(static_cast<LinkResetForm *>(action), annot); return 0;
        case actionFileAttachment:
            return int(m_bookView->SendEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(action)));
        case actionSetOCGState: RunSetOCGState(static_cast<LinkSetOCGState *>(action)); return 0;
        default: return 0;
    }
}

void CPDFBook::RunOpenAction() {
    if (!IsOpen() || m_openActionRun || !m_bookView || !m_bookView->IsBound()) return;
    m_openActionRun = true;
    std::unique_ptr<PageDestination> dest;
    tavro::LinkActionPtr action;
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
        PDFValue open;
        if (tavro::DocumentOpenAction(m_renderer->m_doc.get(), &open)) {
            if (open.isArray())
                dest = std::make_unique<PageDestination>(&open);
            else
                action = LinkAction::Parse(m_renderer->m_doc.get(), &open, &open, nullptr, 1);
        }
        open.clear();
    }
    if (dest && dest->isOk())
        m_bookView->SendEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(dest.get()));
    else if (action)
        ExecuteAction(action.get(), nullptr, nullptr, "Doc/Open");
}

void CPDFBook::MarkAnnotationsChanged() {
    if (m_annotManager) m_annotManager->MarkChanged();
    m_modified = 1;
}

int CPDFBook::RunGoToR(LinkGoToR *action) {
    const std::string name = Utf8Of(action->fileName);
    if (name.empty()) return 0;
    std::string path = ResolveDocumentPath(plat::Utf16ToUtf8(GetFilePath()), name);
    // The page: the destination's number, or a named destination of this
    // document.
    int page = 0;
    if (action->dest && !action->dest->isPageRef()) {
        page = action->dest->getPageNum();
    } else if (action->namedDest) {
        std::unique_ptr<PageDestination> dest = LookupNamedDest(action->namedDest->getCString());
        if (dest && !dest->isPageRef()) page = dest->getPageNum();
    }
    const bool isPdf = EndsWithNoCase(path, ".pdf");
    if (!action->newWindow && isPdf) {
        struct stat st;
        // Another document in this window takes the user's gesture: two
        // documents that open each other from their page triggers stop at
        // the second.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMinDocumentBytes &&
            tavro::TakeOutsideRequest()) {
            m_pendingUrl.clear();
            m_pendingPath = path;
            m_bookView->PostEvent(DOC_EVENT_OPEN_PENDING, page);
        }
        return 1;
    }
    // Only this process's windows answer; a file shown by another instance
    // gets a new one.
    if (plat::Window *shown = FindOpenWindow(path))
        if (tavro::SendToWindow(shown, DOC_EVENT_ACTIVATE, page) == kActivated) return 1;
    if (plat::Launcher *launcher = plat::services().launcher) {
        // Another instance only after the user's Yes, once per gesture.
        if (tavro::AskOutsideRequest(FormatResourceString(tavro::kNewInstanceQuestion, path), plat::Buttons::YesNo,
                                     plat::Icon::Warning) != plat::Answer::Yes)
            return 1;
        // One argument the command line reads as the file, never as a switch.
        if (ReadsAsProgramSwitch(path)) path = "/." + path;
        std::vector<std::string> arguments{path};
        if (page >= 0) arguments.push_back("/page:" + std::to_string(page));
        launcher->startSelf(arguments);
    }
    return 1;
}

int CPDFBook::RunNamedAction(LinkNamed *action) {
    if (const intptr_t answer = m_bookView->SendEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(action)))
        return int(answer);
    const std::string name = action->name ? std::string(action->name->getCString()) : std::string();
    if (name == "NextPage") {
        if (CanGoNextPage()) GoNextPage();
    } else if (name == "PrevPage") {
        if (CanGoPrevPage()) GoPrevPage();
    } else if (name == "LastPage") {
        if (CanGoLastPage()) GoLastPage();
    } else if (name == "FirstPage") {
        if (CanGoFirstPage()) GoFirstPage();
    } else if (name == "Find") {
        if (m_bookView->IsBound()) m_bookView->PostEvent(DOC_EVENT_FRAME_COMMAND, tavro::kCmdFindBox);
    } else if (name == "SinglePage" || name == "TwoPages" || name == "OneColumn" || name == "TwoColumns") {
        SetViewMode(name == "SinglePage" ? 1 : name == "TwoPages" ? 2 : name == "OneColumn" ? 3 : 4);
    } else if (name == "FitPage" || name == "FitWidth") {
        const int zoom = ComputeFitZoom(m_firstShownPage, name == "FitPage" ? 1 : 2);
        if (zoom >= 1) SetZoom(zoom);
    } else {
        std::unique_ptr<PageDestination> dest = LookupNamedDest(name.c_str());
        if (!dest) return 0;
        m_bookView->SendEvent(DOC_EVENT_GOTO_DEST, reinterpret_cast<intptr_t>(dest.get()));
    }
    return 1;
}

void CPDFBook::RunMediaAction(LinkMedia *action, PageAnnotation *annot) {
    const int kind = action->GetKind();
    auto *rendition = kind == actionRendition ? static_cast<LinkRendition *>(action) : nullptr;
    MediaPlaySettings *settings = action->getPlaySettings();
    const int operation = rendition ? rendition->operation : 0;
    if (rendition && operation >= 1 && operation <= 3) {
        static constexpr int kEvents[] = {0, DOC_EVENT_MEDIA_STOP, DOC_EVENT_MEDIA_PAUSE, DOC_EVENT_MEDIA_RESUME};
        m_bookView->SendEvent(kEvents[operation], settings ? settings->screenAnnot.num : 0);
        return;
    }
    const ObjRef screen = action->GetScreenAnnotRef();
    if (rendition && (operation == 0 || operation == 4) && (!annot || annot->ref.num != screen.num))
        rendition->selectedArea = -1;
    const int event = rendition && operation == 4 ? DOC_EVENT_MEDIA_PLAY_OR_RESUME : DOC_EVENT_MEDIA_PLAY;
    auto play = std::make_unique<tavro::BookMediaPlay>();
    play->settings = settings;
    if (action->IsOk()) {
        play->documentName = !m_sourceName.empty() ? m_sourceName : GetFilePath();
        if (action->HasScreenAnnot() && (!annot || annot->ref.num != screen.num))
            annot = FindAnnotByRef(screen.num, screen.gen, 0);
        if (annot) {
            std::copy(annot->rect, annot->rect + 4, play->rect);
            const int box[4] = {int(annot->rect[0]), int(annot->rect[1]), int(annot->rect[2]), int(annot->rect[3])};
            std::copy(box, box + 4, play->rectInt);
            play->page = annot->getPageNumber();
            play->windowType = action->GetWindowType();
        } else {
            play->page = m_currentPage;
        }
        if (IsPlayerBook()) {
            play->presentation = kPlayerPresentation;
            if (m_bookName == kPlayerBook && m_annotEditing && annot) {
                m_annotEditing->SelectPage(play->page);
                const int n = annot->ref.num;
                play->fadeSeconds = m_annotEditing->GetIntValue(n, "TAVRO_FADING_DURATION", 0) / kMillisecondsPerSecond;
                play->lockSeconds = m_annotEditing->GetIntValue(n, "TAVRO_LOCK_DURATION", 0) / kMillisecondsPerSecond;
                play->disableAutoplay = m_annotEditing->GetBoolValue(n, "TAVRO_DISABLE_AUTOPLAY") == 1;
                play->playOnlyOnce = m_annotEditing->GetBoolValue(n, "TAVRO_PLAY_ONLYONCE") == 1;
                m_annotEditing->ReleasePage();
            }
        }
        // A document opened from an attachment has no path of its own to
        // trust: it must not inherit the trust of the one it came from.
        if (settings) settings->documentPath = m_sourceName.empty() ? plat::Utf16ToUtf8(GetFilePath()) : "";
        if (const auto &extract = tavro::GetBookServiceFactory().extractMediaFile) extract(action, m_tempFolder);
        if (rendition) {
            if (rendition->GetAreaCount() > 0) {
                const MediaSubtitleInfo *area =
                    rendition->selectedArea >= 0 ? rendition->GetArea(rendition->selectedArea) : nullptr;
                if (area) {
                    play->startSeconds = area->start / kMillisecondsPerSecond;
                    play->durationSeconds = (area->end - area->start) / kMillisecondsPerSecond;
                }
            } else if (rendition->screenQuads.empty() && annot) {
                if (PageLink *region = FindLinkRegion(annot->ref.num, -1, annot->getPageNumber())) {
                    std::vector<MediaPoint> points;
                    for (const LinkQuad &q : region->quads)
                        for (int i = 0; i < 4; ++i) points.push_back({q.x[i], q.y[i]});
                    if (!points.empty()) rendition->SetScreenQuads(points.data(), int(points.size()));
                }
            }
        }
    }
    m_mediaPlay = std::move(play);
    m_bookView->SendEvent(event, reinterpret_cast<intptr_t>(m_mediaPlay.get()));
}

int CPDFBook::RunMediaExecute(LinkMediaExecute *action, IntHash *visited, const char *eventName, int depth) {
    if (!m_bookView->IsBound()) return 0;
    if (const intptr_t answer = m_bookView->SendEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(action)))
        return int(answer);
    const std::string command = action->command ? action->command->getCString() : "";
    const ObjRef target = action->targetAnnot;
    if (command == "multimedia_play") {
        PageAnnotation *annot = FindAnnotByRef(target.num, target.gen, 0);
        const int page = annot ? annot->getPageNumber() : 0;
        if (tavro::BookPageLinks *links = page >= 1 && page <= m_pageCount ? GetPageLinks(page) : nullptr) {
            for (int i = 0; i < links->getCount(); ++i) {
                PageLink *link = links->getLink(i);
                if (link && link->annotNum == target.num) {
                    ExecuteActionAt(link->getAction(), annot, visited, eventName, depth + 1);
                    break;
                }
            }
        }
    } else if (command == "multimedia_pause") {
        m_bookView->SendEvent(DOC_EVENT_MEDIA_PAUSE, target.num);
    } else if (command == "multimedia_close") {
        m_bookView->SendEvent(DOC_EVENT_MEDIA_STOP, target.num);
    }
    return 0;
}

void CPDFBook::RunScriptAction(LinkJavaScript *action, PageAnnotation *annot, const char *eventName) {
    tavro::ScriptEngineService *scripts = tavro::GetBookServiceFactory().scripts;
    const std::string script = Utf8Of(action->script);
    if (!scripts || script.empty()) return;
    const std::string name = ScriptDocumentName();
    if (!scripts->SelectDocument(name)) return;
    const int field = m_formModel && annot ? m_formModel->FindFieldByWidget(annot->ref.num) : -1;
    if (field >= 0) {
        const std::string fieldName = plat::Utf16ToUtf8(m_formModel->GetFieldName(field));
        scripts->RunFieldEvent(fieldName, fieldName, eventName ? eventName : "", script);
    } else {
        scripts->RunScript(script);
    }
    scripts->Unlock();
}

void CPDFBook::RunHideAction(LinkHide *action) {
    if (!m_formModel) return;
    for (int i = 0; i < action->getTargetCount(); ++i) {
        const PDFValue *t = action->getTarget(i);
        int field = -1;
        if (t->isRef())
            field = m_formModel->FindFieldByWidget(t->getRefNum());
        else if (t->isString())
            field = m_formModel->FindFieldByName(PdfTextToWide(t->getString()));
        if (field < 0) continue;
        for (const auto &[page, widget] : m_formModel->GetWidgets(field)) {
            if (!m_annotEditing) break;
            m_annotEditing->SelectPage(page);
            const int flags = m_annotEditing->GetFlags(widget);
            if (flags >= 0) {
                const int changed = action->hide ? flags | int(kHiddenFlag) : flags & ~int(kHiddenFlag);
                if (changed != flags && m_annotEditing->SetFlags(widget, changed)) MarkAnnotationsChanged();
            }
            m_annotEditing->ReleasePage();
        }
    }
}

void CPDFBook::RunResetForm(LinkResetForm *action, PageAnnotation *annot) {
    if (!m_formModel) return;
    std::u16string owner;
    if (annot) {
        const int field = m_formModel->FindFieldByWidget(annot->ref.num);
        if (field >= 0) owner = m_formModel->GetFieldName(field);
    }
    int changed = 0;
    static const std::u16string kQuizPrefix = u"TAVROTEST_";
    if (m_player && owner.compare(0, kQuizPrefix.size(), kQuizPrefix) == 0) {
        const size_t dot = owner.find(u'.', 1);
        changed = m_player->ResetGroup(dot == std::u16string::npos ? owner : owner.substr(0, dot));
    } else {
        // The listed fields by name.
        std::set<std::u16string> listed;
        for (int i = 0; i < action->getFieldCount(); ++i) {
            const PDFValue *f = action->getField(i);
            if (f->isRef()) {
                const int field = m_formModel->FindFieldByObjNum(f->getRefNum());
                if (field >= 0) listed.insert(m_formModel->GetFieldName(field));
            } else if (f->isString()) {
                listed.insert(PdfTextToWide(f->getString()));
            }
        }
        if (action->flags & 1) {  // Exclude: every field not listed
            for (int field = 0; field < m_formModel->FieldCount(); ++field)
                if (!listed.count(m_formModel->GetFieldName(field))) changed += m_formModel->SetFieldValue(field, u"");
        } else {
            for (const std::u16string &name : listed) {
                if (name.empty()) continue;
                const int field = m_formModel->FindFieldByName(name);
                if (field >= 0) changed += m_formModel->SetFieldValue(field, u"");
            }
        }
    }
    if (changed >= 1) {
        m_bookView->SendEvent(DOC_EVENT_TEST_ACTION, reinterpret_cast<intptr_t>(action));
        MarkAnnotationsChanged();
    }
}

namespace {

// One pass over a SetOCGState array: counts the groups whose state changes
// and, when apply is set, sets them. Stops after the first switch to on
// when radio buttons are kept.
int ScanGroupStates(OptContentConfig *oc, const PDFValue &array, bool preserveRadio, bool apply) {
    enum { kOn, kOff, kToggle } mode = kOn;
    int changes = 0;
    for (int i = 0; i < array.arrayGetLength(); ++i) {
        PDFValue item;
        array.arrayGetRaw(i, &item);
        if (item.isName("ON")) {
            mode = kOn;
        } else if (item.isName("OFF")) {
            mode = kOff;
        } else if (item.isName("Toggle")) {
            mode = kToggle;
        } else if (item.isRef()) {
            if (OptContentGroup *group = oc->findGroup(item.getRefNum(), item.getRefGen())) {
                const bool state = mode == kToggle ? !group->getState() : mode == kOn;
                if (state != group->getState()) {
                    ++changes;
                    if (apply) group->setState(state);
                    if (state && preserveRadio) {
                        item.clear();
                        break;
                    }
                }
            }
        }
        item.clear();
    }
    return changes;
}

}  // namespace

void CPDFBook::RunSetOCGState(LinkSetOCGState *action) {
    if (!IsOpen()) return;
    OptContentConfig *oc = m_renderer->m_doc->getOptContentConfig();
    if (!oc || !action->state.isArray() || action->state.arrayGetLength() < 2) return;
    if (ScanGroupStates(oc, action->state, action->preserveRB != 0, false) == 0) return;
    CancelRenderJobs(2);
    WaitRenderJobs();
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    ScanGroupStates(oc, action->state, action->preserveRB != 0, true);
    UpdateLayerStateKey();
    m_bookView->PostEvent(DOC_EVENT_LAYERS_CHANGED, 0);
    m_bookView->Invalidate();
}

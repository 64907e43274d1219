// The services attached after every open, the document's scripts, the
// layer-state key and the profile's list of open document windows.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "base/SerialWorker.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/InfoScript.h"
#include "book/ViewerSettings.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "document/OptContentConfig.h"
#include "forms/DocumentScripts.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EmbeddedFileStore.h"
#include "writer/update/EmbeddedFileTree.h"

namespace {

// The windows of this process that show a document, by the number stored
// in the profile's open-file list.
struct OpenWindows {
    std::mutex lock;
    // The window and the exact path it was registered under: the profile's
    // value names ignore letter case, paths do not.
    std::map<uint32_t, std::pair<plat::Window *, std::string>> byId;
    uint32_t next = 1;
    // Writes the list to the profile in the order of the changes.
    plat::SerialWorker writer;
};

OpenWindows &openWindows() {
    static OpenWindows windows;
    return windows;
}

}  // namespace

std::string OpenFileListKeyPath() {
    // The settings key's sibling: "SOFTWARE\VESTRAL\<profile>\OpenFileList".
    std::string key = GetSettingsKeyPath();
    const size_t slash = key.rfind('\\');
    if (slash != std::string::npos) key.resize(slash);
    return key + "\\OpenFileList";
}

int CPDFBook::AttachDocumentServices(int loadModels) {
    EngineDocument *document = IsOpen() ? m_renderer->m_doc.get() : nullptr;
    if (m_editing && document) {
        std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
        m_editing->Attach(document, m_tempFolder, m_renderer->GetSecurityHandler() != nullptr,
                          tavro::DefaultCjkCollection());
    }
    if (m_annotEditing && document) {
        // With the undo stack on, removed annotations keep their objects.
        if (m_undoStack) CreateUndoStack();
        // Without the document lock: the editing service's lock comes first.
        m_annotEditing->Attach(document, m_editing ? m_editing->UpdateEditor() : nullptr);
    }
    if (m_bookmarkTags && document) m_bookmarkTags->LoadFromDocument(document);
    if (m_embeddedFiles) LoadEmbeddedFiles(document);
    if (loadModels && m_annotManager && document) m_annotManager->LoadPageAnnots(m_bookName == kPlayerBook);
    if (m_formModel && document) {
        m_formModel->Attach(document);
        const std::string data = LoadPrivateFormData();
        if (!data.empty()) {
            m_formXml[0].Close();
            if (m_formXml[0].LoadEncodedString(data)) {
                m_formModel->ApplyFormXml(m_formXml[0].GetXMLUtf8());
            } else {
                // A damaged form-data stream keeps the values as loaded.
                if (plat::Prompt *prompt = plat::services().prompt)
                    prompt->messageBox(
                        {plat::Utf16ToUtf8(m_formXml[0].lastErrorText), {}, plat::Buttons::Ok, plat::Icon::Warning, 0});
                if (m_formXml[1].document()) m_formXml[0].LoadXMLString(m_formXml[1].GetXML());
            }
        }
        if (m_formXml[0].document()) m_formXml[1].LoadXMLString(m_formXml[0].GetXML());
    }
    if (m_player) m_player->Build();
    if (document) AttachScripts();
    m_locked = document && m_formModel && m_formModel->HasFieldTree() && m_formModel->HasSignedSignature() ? 1 : 0;
    return 1;
}

void CPDFBook::LoadEmbeddedFiles(EngineDocument *document) {
    m_embeddedFiles->Clear();
    if (!document) return;
    std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
    CEmbeddedFileTree tree;
    tree.document = document;
    tree.editor = m_editing ? m_editing->UpdateEditor() : nullptr;
    tree.writer = tree.editor ? tree.editor->GetWriter() : nullptr;
    m_embeddedFiles->LoadDocumentFiles(tree);
    m_embeddedFiles->LoadAnnotationFiles(document);
}

std::string CPDFBook::ScriptDocumentName() const {
    char suffix[64];
    snprintf(suffix, sizeof suffix, "--%08X%08x%u", unsigned(getpid()),
             unsigned(std::hash<std::thread::id>()(std::this_thread::get_id())), m_serial);
    return m_docKey + suffix;
}

std::string CPDFBook::BuildDocumentInfoScript() {
    if (!IsOpen()) return {};
    std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
    return tavro::BuildInfoScript(tavro::DocumentInfoTexts(m_renderer->m_doc.get()));
}

int CPDFBook::CollectDocumentScripts(const PDFValue &node, std::vector<std::string> *list, int depth) {
    return tavro::CollectNameTreeScripts(IsOpen() ? m_renderer->m_doc.get() : nullptr, node, list, depth);
}

void CPDFBook::AttachScripts() {
    tavro::ScriptEngineService *scripts = tavro::GetBookServiceFactory().scripts;
    if (!scripts) return;
    const std::string name = ScriptDocumentName();
    scripts->RegisterDocument(name, this);
    const std::string info = BuildDocumentInfoScript();
    if (!info.empty()) scripts->SetStartScript(name, info);
    std::vector<std::string> list;
    {
        std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
        list = tavro::DocumentLevelScripts(m_renderer->m_doc.get());
    }
    // A document without scripts of its own leaves the engine unstarted.
    if (list.empty() || !scripts->SelectDocument(name)) return;
    for (const std::string &script : list) scripts->RunScript(script);
    scripts->Unlock();
}

std::string CPDFBook::LoadPrivateFormData() { return m_editing ? m_editing->LoadPrivateFormData() : std::string(); }

int CPDFBook::SavePrivateFormData(const std::string &data) {
    return m_editing ? m_editing->SavePrivateFormData(data) : 0;
}

int CPDFBook::UpdateLayerStateKey() {
    m_layerStateKey = 0;
    m_renderer->m_cacheGeneration = 0;
    if (!IsOpen()) return 0;
    OptContentConfig *oc = m_renderer->m_doc->getOptContentConfig();
    if (!oc || oc->getGroupCount() == 0) return 0;
    const tavro::DynStringPtr bits(oc->saveStates());
    const std::string key = bits ? bits->toStdString() : std::string();
    auto it = m_layerStates.find(key);
    if (it == m_layerStates.end()) it = m_layerStates.emplace(key, int(m_layerStates.size()) + 1).first;
    m_layerStateKey = it->second;
    m_renderer->m_cacheGeneration = m_layerStateKey;
    return m_layerStateKey;
}

void CPDFBook::ResetLayerStates() {
    if (!IsOpen()) return;
    CancelRenderJobs(2);
    WaitRenderJobs();
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    if (OptContentConfig *oc = m_renderer->m_doc->getOptContentConfig()) oc->resetToDefault(m_renderer->m_doc.get());
    UpdateLayerStateKey();
}

void CPDFBook::SetLayerState(int group, bool state) {
    if (!IsOpen()) return;
    CancelRenderJobs(2);
    WaitRenderJobs();
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    OptContentConfig *oc = m_renderer->m_doc->getOptContentConfig();
    if (!oc || group < 0 || group >= oc->getGroupCount()) return;
    const int before = m_layerStateKey;
    oc->getGroup(group)->setState(state);
    if (UpdateLayerStateKey() != before && IsBound()) m_bookView->Invalidate();
}

void CPDFBook::RegisterOpenWindow(const std::string &path) {
    plat::Profile *profile = plat::services().profile;
    plat::Window *window = m_bookView ? m_bookView->GetWindow() : nullptr;
    if (!profile || !window || path.empty()) return;
    OpenWindows &windows = openWindows();
    uint32_t id;
    {
        std::lock_guard<std::mutex> lock(windows.lock);
        id = windows.next++;
        windows.byId[id] = {window, path};
    }
    // The profile's write is durable (it waits for the disk): it is not
    // waited for on the way to the first paint.
    windows.writer.post(
        [profile, path, id] { profile->write(OpenFileListKeyPath(), path, plat::ProfileValue::Dword(id)); });
}

plat::Window *CPDFBook::FindOpenWindow(const std::string &path) {
    if (path.empty()) return nullptr;
    // This process's windows are all listed here, even before the
    // profile's write has ended.
    OpenWindows &windows = openWindows();
    std::lock_guard<std::mutex> lock(windows.lock);
    for (const auto &[id, entry] : windows.byId)
        if (entry.second == path) return entry.first;
    return nullptr;
}

void CPDFBook::UnregisterOpenWindow(const std::string &path) {
    plat::Profile *profile = plat::services().profile;
    if (!profile || path.empty()) return;
    OpenWindows &windows = openWindows();
    {
        std::lock_guard<std::mutex> lock(windows.lock);
        for (auto it = windows.byId.begin(); it != windows.byId.end(); ++it)
            if (it->second.second == path) {
                windows.byId.erase(it);
                break;
            }
    }
    // After the registration's write, which the worker runs first.
    windows.writer.post([profile, path] {
        const std::string key = OpenFileListKeyPath();
        const auto value = profile->read(key, path);
        if (!value) return;
        if (value->type == plat::ValueType::Dword) {
            OpenWindows &listed = openWindows();
            std::lock_guard<std::mutex> lock(listed.lock);
            const auto it = listed.byId.find(value->dword);
            // Another path that differs only in letter case keeps its entry.
            if (it != listed.byId.end() && it->second.second != path) return;
        }
        profile->deleteValue(key, path);
    });
}

void FlushOpenWindowList() { openWindows().writer.flush(); }

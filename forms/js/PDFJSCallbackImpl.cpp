#include "forms/js/PDFJSCallbackImpl.h"

#include <cstdio>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/js/ScriptDocument.h"
#include "platform/base/Utf16.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"

namespace {

constexpr int32_t kFlagReadOnly = 0x1;
constexpr int32_t kFlagRequired = 0x2;
// Script timer ids: a counter below this many, marked with kTimerIdMark.
constexpr uint32_t kTimerCounterLimit = 16777215;
constexpr uint32_t kTimerIdMark = 0x07000000;
// The only application message a script may send, completed with the field
// whose mouse event runs.
constexpr char kSelectImageMessage[] = "SelectImage;focus=";

// Button codes of the script API.
enum AlertAnswer { alertOk = 1, alertCancel = 2, alertNo = 3, alertYes = 4 };
constexpr int kAlertTypeAppMessage = 10;

std::u16string Wide(const std::string &utf8) { return plat::Utf8ToUtf16(utf8); }

std::unique_ptr<std::string> Utf8Of(tavro::DynStringPtr text) {
    return text ? std::make_unique<std::string>(tavro::TextStringToUtf8String(text.get())) : nullptr;
}

const char *FaceKey(int face) { return face == 1 ? "IX" : face == 2 ? "RI" : "I"; }

}  // namespace

PDFJSCallbackImpl::PDFJSCallbackImpl(plat::Timers *timersA, plat::Prompt *promptA)
    : timers(timersA ? timersA : plat::services().timers), prompt(promptA ? promptA : plat::services().prompt) {}

PDFJSCallbackImpl::~PDFJSCallbackImpl() {
    // The records go; window timers of a document are stopped with it.
    for (auto &[id, record] : timerTable)
        if (timers) timers->stop(record.timer);
}

void PDFJSCallbackImpl::RegisterDocument(const std::string &uid, tavro::ScriptDocument *doc) { documents[uid] = doc; }

void PDFJSCallbackImpl::UnregisterDocument(const std::string &uid) { documents.erase(uid); }

tavro::ScriptDocument *PDFJSCallbackImpl::find(const std::string &uid) const {
    auto it = documents.find(uid);
    return it == documents.end() ? nullptr : it->second;
}

bool PDFJSCallbackImpl::field(const std::string &uid, const std::string &name, CFormModel **model, int *index) const {
    tavro::ScriptDocument *doc = find(uid);
    *model = doc ? doc->GetFormModel() : nullptr;
    *index = *model ? (*model)->FindFieldByName(Wide(name).c_str()) : -1;
    return *index >= 0;
}

void PDFJSCallbackImpl::notifyFieldChanged(const std::string &uid, intptr_t argument) {
    tavro::ScriptDocument *doc = find(uid);
    if (plat::Window *w = doc ? doc->GetViewWindow() : nullptr) w->post(tavro::kDocEventFieldChanged, argument);
}

void PDFJSCallbackImpl::DebugLog(const std::string &) {
    // Dropped: nothing a document writes is shown or stored.
}

int PDFJSCallbackImpl::Alert(const std::string &message, int icon, int type, const std::string &title) {
    if (type == kAlertTypeAppMessage) {
        // The title names the document. Only the image selection of the
        // field under the mouse reaches the view.
        tavro::ScriptDocument *doc = find(title);
        plat::Window *w = doc ? doc->GetViewWindow() : nullptr;
        if (!w || mouseEventField.empty() || message.rfind(kSelectImageMessage, 0) != 0) return 0;
        const std::u16string text = Wide(kSelectImageMessage + mouseEventField);
        return int(w->send(tavro::kDocEventAppMessage, reinterpret_cast<intptr_t>(text.c_str())));
    }
    if (!prompt) return alertOk;
    plat::MessageBoxRequest request;
    request.text = message;
    request.buttons = type == 1   ? plat::Buttons::OkCancel
                      : type == 2 ? plat::Buttons::YesNo
                      : type == 3 ? plat::Buttons::YesNoCancel
                                  : plat::Buttons::Ok;
    request.icon = icon == 1   ? plat::Icon::Warning
                   : icon == 2 ? plat::Icon::Question
                   : icon == 3 ? plat::Icon::Information
                               : plat::Icon::Error;
    switch (prompt->messageBox(request)) {
        case plat::Answer::Cancel: return alertCancel;
        case plat::Answer::Yes: return alertYes;
        case plat::Answer::No: return alertNo;
        default: return alertOk;
    }
}

std::unique_ptr<std::string> PDFJSCallbackImpl::SetTimer(const std::string &uid, const std::string &expression,
                                                         int milliseconds, bool repeat) {
    tavro::ScriptDocument *doc = find(uid);
    if (!doc || !doc->GetViewWindow() || !timers) return nullptr;
    int count = 0;
    for (auto &[id, record] : timerTable) count += record.uid == uid;
    if (count >= kMaxTimersPerDocument) return nullptr;
    // The counter wraps; ids still in use are skipped.
    std::string id;
    for (uint32_t tries = 0; tries < kTimerCounterLimit; ++tries) {
        timerCounter = timerCounter % kTimerCounterLimit + 1;
        char text[16];
        snprintf(text, sizeof text, "%08X", timerCounter | kTimerIdMark);
        if (!timerTable.count(text)) {
            id = text;
            break;
        }
    }
    if (id.empty()) return nullptr;
    const std::chrono::milliseconds interval(std::max(milliseconds, kMinTimerMilliseconds));
    auto fire = [this, id] { fireTimer(id); };
    const plat::TimerId timer = repeat ? timers->start(interval, fire) : timers->startOnce(interval, fire);
    timerTable[id] = TimerRecord{uid, expression, timer};
    return std::make_unique<std::string>(id);
}

void PDFJSCallbackImpl::fireTimer(const std::string &id) {
    auto it = timerTable.find(id);
    if (it == timerTable.end()) return;
    // Copies: the expression may clear its own timer.
    const std::string uid = it->second.uid, expression = it->second.expression;
    if (timerRunner && !timerRunner(uid, expression)) KillTimer(uid, id);
}

void PDFJSCallbackImpl::KillTimer(const std::string &uid, const std::string &id) {
    auto it = timerTable.find(id);
    // A document stops only its own timers.
    if (it == timerTable.end() || it->second.uid != uid) return;
    if (timers) timers->stop(it->second.timer);
    timerTable.erase(it);
}

void PDFJSCallbackImpl::KillDocumentTimers(const std::string &uid) {
    for (auto it = timerTable.begin(); it != timerTable.end();) {
        if (it->second.uid == uid) {
            if (timers) timers->stop(it->second.timer);
            it = timerTable.erase(it);
        } else {
            ++it;
        }
    }
}

void PDFJSCallbackImpl::ReportError(bool isWarning, int number, int line, const char *message) {
    lastErrorIsWarning = isWarning;
    lastErrorNumber = number;
    lastErrorLine = line;
    lastErrorMessage = Wide(message ? message : "");
    EmitEngineError(0, line, "Javascript Error({0:d}):{1:s}", number, message ? message : "");
}

void PDFJSCallbackImpl::ScriptsStopped(const std::string &uid) {
    if (tavro::ScriptDocument *doc = find(uid)) doc->ScriptsStopped();
}

void PDFJSCallbackImpl::ClearError() {
    lastErrorNumber = 0;
    lastErrorLine = 0;
    lastErrorMessage.clear();
    lastErrorIsWarning = true;
}

int PDFJSCallbackImpl::GetPageCount(const std::string &uid) {
    tavro::ScriptDocument *doc = find(uid);
    return doc ? doc->GetPageCount() : 0;
}

int PDFJSCallbackImpl::GetCurrentPage(const std::string &uid) {
    tavro::ScriptDocument *doc = find(uid);
    return doc ? doc->GetCurrentPage() : 0;
}

int PDFJSCallbackImpl::GoToPage(const std::string &uid, int page) {
    if (tavro::ScriptDocument *doc = find(uid)) doc->GoToPage(page);
    return 0;
}

int PDFJSCallbackImpl::GetFieldCount(const std::string &uid) {
    tavro::ScriptDocument *doc = find(uid);
    CFormModel *model = doc ? doc->GetFormModel() : nullptr;
    return model ? model->GetFieldCount() : 0;
}

std::unique_ptr<std::string> PDFJSCallbackImpl::GetFieldName(const std::string &uid, int index) {
    tavro::ScriptDocument *doc = find(uid);
    CFormModel *model = doc ? doc->GetFormModel() : nullptr;
    if (!model || index < 0 || index >= model->GetFieldCount()) return nullptr;
    return std::make_unique<std::string>(tavro::TextStringToUtf8String(model->GetFieldName(index)));
}

std::unique_ptr<std::string> PDFJSCallbackImpl::GetFieldValue(const std::string &uid, const std::string &name) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return nullptr;
    auto value = Utf8Of(m->GetFieldValue(n));
    return value ? std::move(value) : std::make_unique<std::string>();
}

void PDFJSCallbackImpl::SetFieldValue(const std::string &uid, const std::string &name, const std::string *value) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    if (value) {
        m->SetFieldValue(n, Wide(*value).c_str());
        notifyFieldChanged(uid, n + 1);
    } else {
        m->SetFieldValue(n, nullptr);
        notifyFieldChanged(uid, 0);
    }
}

bool PDFJSCallbackImpl::IsFieldRequired(const std::string &uid, const std::string &name) {
    CFormModel *m;
    int n;
    return field(uid, name, &m, &n) && (m->GetFieldFlags(n) & kFlagRequired);
}

void PDFJSCallbackImpl::SetFieldRequired(const std::string &uid, const std::string &name, bool on) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    const int32_t flags = m->GetFieldFlags(n);
    if (((flags & kFlagRequired) != 0) == on) return;
    m->SetFieldFlags(n, on ? flags | kFlagRequired : flags & ~kFlagRequired);
    notifyFieldChanged(uid, 0);
}

bool PDFJSCallbackImpl::IsFieldReadOnly(const std::string &uid, const std::string &name) {
    CFormModel *m;
    int n;
    return field(uid, name, &m, &n) && (m->GetFieldFlags(n) & kFlagReadOnly);
}

void PDFJSCallbackImpl::SetFieldReadOnly(const std::string &uid, const std::string &name, bool on) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    const int32_t flags = m->GetFieldFlags(n);
    if (((flags & kFlagReadOnly) != 0) == on) return;
    m->SetFieldFlags(n, on ? flags | kFlagReadOnly : flags & ~kFlagReadOnly);
    notifyFieldChanged(uid, 0);
}

bool PDFJSCallbackImpl::IsFieldHidden(const std::string &uid, const std::string &name) {
    CFormModel *m;
    int n;
    return field(uid, name, &m, &n) && m->IsFieldHidden(n);
}

void PDFJSCallbackImpl::SetFieldHidden(const std::string &uid, const std::string &name, bool on) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    m->SetFieldHidden(n, on ? 1 : 0);
    notifyFieldChanged(uid, 0);
}

void PDFJSCallbackImpl::SetFieldFocus(const std::string &uid, const std::string &name) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    tavro::ScriptDocument *doc = find(uid);
    if (plat::Window *w = doc->GetViewWindow()) w->post(tavro::kDocEventFieldFocus, n);
}

bool PDFJSCallbackImpl::IsBoxChecked(const std::string &uid, const std::string &name, int widget) {
    CFormModel *m;
    int n;
    return field(uid, name, &m, &n) && m->IsBoxChecked(n, widget);
}

void PDFJSCallbackImpl::CheckThisBox(const std::string &uid, const std::string &name, int widget, bool on) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    m->CheckBox(n, widget, on ? 1 : 0);
    notifyFieldChanged(uid, 0);
}

void PDFJSCallbackImpl::SetItems(const std::string &uid, const std::string &name, int count,
                                 const std::string *displays, const std::string *exports) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n) || count < 0) return;
    std::vector<std::u16string> first, second;
    std::vector<const char16_t *> firstPtr, secondPtr;
    for (int i = 0; i < count; ++i) {
        first.push_back(Wide(displays[i]));
        if (exports) second.push_back(Wide(exports[i]));
    }
    for (auto &s : first) firstPtr.push_back(s.c_str());
    for (auto &s : second) secondPtr.push_back(s.c_str());
    m->SetOptions(n, count, firstPtr.data(), exports ? secondPtr.data() : nullptr);
    m->SetFieldValue(n, nullptr);
    notifyFieldChanged(uid, 0);
}

std::unique_ptr<std::string> PDFJSCallbackImpl::GetItemAt(const std::string &uid, const std::string &name, int index,
                                                          bool exportValue) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return nullptr;
    return Utf8Of(exportValue ? m->GetOptionExport(n, index) : m->GetOptionDisplay(n, index));
}

void PDFJSCallbackImpl::ClearItems(const std::string &uid, const std::string &name) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    m->SetOptions(n, 0, nullptr, nullptr);
    m->SetFieldValue(n, nullptr);
    notifyFieldChanged(uid, 0);
}

void PDFJSCallbackImpl::DeleteItemAt(const std::string &uid, const std::string &name, int index) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    if (index < 0) {
        int32_t selected = 0;
        if (m->GetSelectedIndices(n, &selected, 1) != 1 || m->GetSelectedIndices(n, nullptr, 0) != 1) return;
        index = selected;
        m->SetSelectedIndices(n, nullptr, 0, -1);
    }
    m->DeleteOption(n, index);
    notifyFieldChanged(uid, 0);
}

void PDFJSCallbackImpl::InsertItemAt(const std::string &uid, const std::string &name, const std::string &display,
                                     const std::string *exportValue, int position) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    const std::u16string d = Wide(display), e = exportValue ? Wide(*exportValue) : std::u16string();
    m->InsertOption(n, d.c_str(), exportValue && !exportValue->empty() ? e.c_str() : nullptr, position);
    if (position >= 0) {
        const int32_t one = position;
        m->SetSelectedIndices(n, &one, 1, -1);
    } else {
        m->SetSelectedIndices(n, nullptr, 0, -1);
    }
    notifyFieldChanged(uid, 0);
}

int PDFJSCallbackImpl::GetCurrentValueIndices(const std::string &uid, const std::string &name, int *buffer, int count) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return 0;
    if (count == 1 && buffer) {
        buffer[0] = m->GetSelectedIndex(n);
        return 1;
    }
    std::vector<int32_t> indices(size_t(std::max(0, count)));
    const int got = m->GetSelectedIndices(n, buffer ? indices.data() : nullptr, buffer ? count : 0);
    for (int i = 0; buffer && i < got && i < count; ++i) buffer[i] = indices[size_t(i)];
    return got;
}

void PDFJSCallbackImpl::SetCurrentValueIndices(const std::string &uid, const std::string &name, const int *indices,
                                               int count) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    if (count == 1) {
        m->SetSelectedIndex(n, indices[0]);
    } else {
        std::vector<int32_t> list(indices, indices + std::max(0, count));
        m->SetSelectedIndices(n, list.data(), int(list.size()), -1);
    }
    notifyFieldChanged(uid, 0);
}

int PDFJSCallbackImpl::ButtonGetIcon(const std::string &uid, const std::string &name, int face) {
    CFormModel *m;
    int n;
    return field(uid, name, &m, &n) ? m->GetButtonIcon(n, 0, FaceKey(face)) : 0;
}

void PDFJSCallbackImpl::ButtonSetIcon(const std::string &uid, const std::string &name, int icon, int face) {
    CFormModel *m;
    int n;
    if (!field(uid, name, &m, &n)) return;
    for (int w = 0; w < m->GetWidgetCount(n); ++w) m->SetButtonIcon(n, w, icon, FaceKey(face));
    notifyFieldChanged(uid, 0);
}

int PDFJSCallbackImpl::SetFieldColor(const std::string &uid, const std::string &name, const double *colour, int kind) {
    CFormModel *m;
    int n;
    if (!colour || !field(uid, name, &m, &n)) return 0;
    const int changed = m->SetFieldColor(n, kind, colour);
    notifyFieldChanged(uid, 0);
    return changed;
}

bool PDFJSCallbackImpl::GetFieldColor(const std::string &uid, const std::string &name, double *colour, int kind) {
    CFormModel *m;
    int n;
    return colour && field(uid, name, &m, &n) && m->GetFieldColor(n, kind, colour);
}

#include "view/linkedit/LinkEdits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "book/AppUtils.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "crypto/CryptoUtil.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"

namespace tavro {

namespace {

constexpr double kLinkDash[] = {1, 2};
constexpr const char *kHighlightNames[] = {"N", "I", "O", "P"};
constexpr int kHighlightCount = 4;
constexpr int kMaxWidthCode = 3;
constexpr double kColorScale = 255;

// The GUID text: 8-4-4-4-12 digits.
constexpr size_t kGuidLength = 36;
constexpr size_t kGuidHyphens[] = {8, 13, 18, 23};
constexpr int kGuidBytes = 16;

}  // namespace

LinkBorder LinkBorderOf(const CLinkData &data) {
    LinkBorder b;
    if (data.linkType != CLinkData::kVisible) return b;  // solid, width 0
    b.width = std::max(1, data.borderWidth + 1);
    if (data.borderType == CLinkData::kDotted) {
        b.style = kBorderDashed;
        b.dashes.assign(std::begin(kLinkDash), std::end(kLinkDash));
    } else if (data.borderType == CLinkData::kUnderline) {
        b.style = kBorderUnderline;
    }
    return b;
}

int ApplyLinkBorder(PageAnnotEditor &editor, int index, const LinkBorder &border) {
    return editor.SetBorder(index, border.style - 1, border.dashes.empty() ? nullptr : border.dashes.data(),
                            int(border.dashes.size()), border.width);
}

const char *LinkHighlightName(int style) {
    return style >= 0 && style < kHighlightCount ? kHighlightNames[style] : kHighlightNames[0];
}

int LinkHighlightStyle(const char *name) {
    for (int i = 1; name && i < kHighlightCount; ++i)
        if (strcmp(name, kHighlightNames[i]) == 0) return i;
    return 0;
}

LinkActionState ReadLinkAction(PageAnnotEditor &editor, int index) {
    LinkActionState state;
    EngineDocument *doc = editor.document();
    const PDFValue *raw = editor.GetAnnotAction(index, nullptr);
    if (!doc || !raw) return state;
    LinkActionPtr action = LinkAction::Parse(doc, raw, raw, nullptr, 0);
    if (!action || !action->IsOk()) return state;
    switch (action->GetKind()) {
        case actionGoTo:
            state.type = LinkActionState::kPage;
            state.page = doc->getActionPage(action.get());
            break;
        case actionURI:
            state.type = LinkActionState::kUri;
            state.uri = PdfTextToWide(static_cast<LinkURI *>(action.get())->uri.get());
            break;
        case actionLaunch:
            state.type = LinkActionState::kLaunch;
            state.file = PdfTextToWide(static_cast<LinkLaunch *>(action.get())->fileName.get());
            break;
        default: break;
    }
    return state;
}

int ApplyLinkAction(PageAnnotEditor &editor, int index, const LinkActionState &action) {
    switch (action.type) {
        case LinkActionState::kPage: return editor.SetGoToAction(index, action.page);
        case LinkActionState::kLaunch: return editor.SetLaunchAction(index, action.file);
        case LinkActionState::kUri: return editor.SetUriAction(index, action.uri);
        default: return 0;
    }
}

LinkActionState LinkActionOf(const CLinkData &data) {
    LinkActionState a;
    if (data.actionKind == CLinkData::kWebLink) {
        a.type = LinkActionState::kUri;
        a.uri = data.url;
    } else if (data.actionKind == CLinkData::kOpenFile) {
        a.type = LinkActionState::kLaunch;
        a.file = data.filePath;
    } else {
        a.type = LinkActionState::kPage;
        a.page = data.pageIndex + 1;
    }
    return a;
}

int WriteNewLinkData(PageAnnotEditor &editor, int index, const CLinkData &data) {
    const int h = editor.SetNameValue(index, "H", LinkHighlightName(data.highlightStyle));
    const int bs = ApplyLinkBorder(editor, index, LinkBorderOf(data));
    const int a = ApplyLinkAction(editor, index, LinkActionOf(data));
    return h > 0 && bs > 0 && a > 0 ? 1 : 0;
}

bool ReadLinkData(PageAnnotEditor &editor, int index, CLinkData *data) {
    const LinkActionState action = ReadLinkAction(editor, index);
    switch (action.type) {
        case LinkActionState::kPage:
            data->actionKind = CLinkData::kGoToPage;
            data->pageIndex = std::max(0, action.page - 1);
            break;
        case LinkActionState::kUri:
            data->actionKind = CLinkData::kWebLink;
            data->url = action.uri;
            break;
        case LinkActionState::kLaunch:
            data->actionKind = CLinkData::kOpenFile;
            data->filePath = action.file;
            break;
        default: return false;
    }
    const double w = editor.GetBorderWidth(index);
    const int width = std::isfinite(w) ? int(std::clamp(w, -1.0, double(kMaxWidthCode))) : 0;
    data->linkType = width <= 0 ? CLinkData::kInvisible : CLinkData::kVisible;
    // An invisible link keeps the first width, as the dialog's list stores it.
    data->borderWidth = std::max(0, std::min(width, kMaxWidthCode) - 1);
    double r = 0, g = 0, b = 0;
    if (editor.GetColor(index, &r, &g, &b)) {
        auto byte = [](double c) { return uint32_t(std::clamp(c, 0.0, 1.0) * kColorScale); };
        data->color = byte(r) | byte(g) << 8 | byte(b) << 16;
    }
    const int style = editor.GetBorderStyle(index);
    data->borderType = style == kBorderDashed      ? CLinkData::kDotted
                       : style == kBorderUnderline ? CLinkData::kUnderline
                                                   : CLinkData::kSolid;
    DynStringPtr h = editor.GetNameValue(index, "H");
    if (h) data->highlightStyle = LinkHighlightStyle(h->getCString());
    return true;
}

std::string NewGuidString() {
    uint8_t b[kGuidBytes] = {};
    EncRandomId(b);
    if (std::all_of(std::begin(b), std::end(b), [](uint8_t v) { return v == 0; })) return {};
    char text[kGuidLength + 1];
    snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
             b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

bool IsGuidString(const std::string &text) {
    if (text.size() != kGuidLength) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = std::find(std::begin(kGuidHyphens), std::end(kGuidHyphens), i) != std::end(kGuidHyphens);
        if (hyphen ? text[i] != '-' : !isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

PageAnnotEditor *BookAnnotEditor(CPDFBook &book) {
    auto *service = dynamic_cast<EditorAnnotService *>(book.m_annotEditing.get());
    return service ? &service->editor() : nullptr;
}

}  // namespace tavro

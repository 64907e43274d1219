#pragma once
// The page view's "EMBEDDEDFILE" layer: it announces the document's
// attachments with the summary badge in a corner of the view, opens and
// saves attachments when the attachments pane asks, and passes attachment
// events on to the main frame. It draws nothing itself.
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "view/CLayerBase.h"
#include "view/attach/CEmFileSummaryWnd.h"
#include "view/attach/EmbeddedFileSettings.h"

class CEmbeddedFileItem;
class CEmbeddedFileStore;

namespace tavro {

constexpr char16_t kEmbeddedFileLayerName[] = u"EMBEDDEDFILE";

// Kinds of DOC_EVENT_ATTACHMENTS_CHANGED (the high word of its argument).
constexpr int kAttachListAdded = 0x10;
constexpr int kAttachListRemoved = 0x20;
constexpr int kAttachSelected = 0x50;
constexpr int kAttachOpen = 0x90;
constexpr int kAttachSave = 0x91;

// True when a file of that path exists.
bool FileExists(const std::string &path);

class CLayerEmbeddedFile : public CLayerBase {
public:
    CLayerEmbeddedFile(CPDFBook *book, plat::Window *view);
    ~CLayerEmbeddedFile() override;

    void Attach(CPDFBook *book, plat::Window *view) override;
    int Show(bool show) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;
    // Over a FileAttachment annotation with an attachment: its model as the
    // id, and the text "Attachment: name" with the description below.
    intptr_t OnToolHitTest(BookPoint point) override;
    std::u16string GetToolTipText(intptr_t id) override { return id == m_toolTipId ? m_toolTip : std::u16string(); }

    bool OpenAttachment(CEmbeddedFileItem &item);
    void SaveAttachment(CEmbeddedFileItem &item);
    // The chosen path, empty when cancelled.
    std::string AskSavePath(const std::string &name);

    const SummaryIconSettings &SummarySettings() const { return m_summary; }
    const FileAttachmentIconValues &IconValues() const { return m_iconValues; }
    CEmFileSummaryWnd *SummaryWindow() const { return m_summaryWnd.get(); }

private:
    void ListChanged();
    void AnnotationSelected(int modelIndex);
    CEmbeddedFileItem *Item(int index) const;
    void ShowError(const std::string &text);
    // Makes the popup on the view when missing; false when it cannot.
    bool EnsurePopup();

    bool m_summaryEnabled = false;
    SummaryIconSettings m_summary;
    FileAttachmentIconValues m_iconValues;
    std::unique_ptr<CEmFileSummaryWnd> m_summaryWnd;
    CEmbeddedFileStore *m_store = nullptr;
    // The items whose opening the user confirmed: (from an annotation,
    // object number), which stays with the item when the list is rebuilt.
    std::set<std::pair<bool, int>> m_confirmed;
    intptr_t m_toolTipId = 0;
    std::u16string m_toolTip;
};

}  // namespace tavro

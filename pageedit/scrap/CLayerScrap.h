#pragma once
// The view's "SCRAP" layer: it starts the content tools, holds and shows a
// captured part of a page with its copy button, exchanges such parts
// through the "TAVRO_PRO" clipboard format (pasted as a form stamp), and
// runs the rich-text editor over a captured text block, whose edit it
// writes back into the page content as one undo step.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "view/CLayerBase.h"

class CAnnotRichTextEdit;
class PageAnnotEditor;
class CTavroStampAnnot;
class CScrapTextBlock;
class TPathList;

constexpr char16_t kScrapLayerName[] = u"SCRAP";

class CLayerScrap : public CLayerBase {
public:
    CLayerScrap(CPDFBook *book, plat::Window *view);
    ~CLayerScrap() override;

    void Attach(CPDFBook *book, plat::Window *view) override;
    void Reset(bool final) override;
    void Copy() override;
    void Paste() override;
    void Deselect() override;
    bool CanDo(int kind) override;
    int Show(bool show) override;
    void Draw(tavro::ViewDC *dc) override;
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    bool OnRButtonDown(unsigned flags, tavro::BookPoint point) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;
    bool PreTranslateMessage(const tavro::ViewMessage &msg) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, tavro::CmdUI &ui) override;

    // A captured area (page space): closed outlines, or one rectangle.
    void SetCapturedPaths(std::vector<std::unique_ptr<TPathList>> paths, std::array<double, 4> bounds, int page);
    void SetCapturedRect(std::array<double, 4> rect, int page);
    void ClearCapturedBlocks();
    bool HasSelection() const { return !m_paths.empty() || m_rect; }
    int SelectionPage() const { return m_selectionPage; }
    const std::array<double, 4> *SelectionRect() const { return m_rect.get(); }

    bool IsEditing() const;
    // The block index of the block being edited, -1 without one.
    int EditedBlockIndex() const;
    CAnnotRichTextEdit *ActiveEditor() const { return m_activeEditor; }
    const CScrapTextBlock *TextBlock() const { return m_textBlock.get(); }

    // Paste takes "TAVRO_PRO" data into an editable document.
    bool CanPaste() const;
    // The stamp of a form XObject as an annotation of its page, one undo
    // step; its index in the annotation manager, -1 when none was made.
    int CreateStampAnnotation(std::unique_ptr<CTavroStampAnnot> model, int32_t form);

    void CreateTextEditor();
    int BeginTextEdit();
    void EndTextEdit();
    void ApplyTextEdit();

    // The copy button: this many pixels at the selection's top-left corner,
    // shown only on a selection wider and higher than that.
    static constexpr int kButtonWidth = 40;
    static constexpr int kButtonHeight = 15;
    static constexpr int kMinSelectionHeight = 16;
    static constexpr int kCursorCopyButton = 502;

private:
    void ShowEditTabValue(int id, bool always);
    void ShowEditTabValues();
    // A stamp on a page shown turned reads upright on it.
    void FaceTurnedPage(PageAnnotEditor &editor, int at, CTavroStampAnnot &model);
    bool HasDocument() const;
    bool CanEdit() const;
    plat::ui::Rect SelectionDevice() const;
    bool ShowsButton(const plat::ui::Rect &r) const;
    void DropSelection();

    std::vector<std::unique_ptr<TPathList>> m_paths;
    std::unique_ptr<std::array<double, 4>> m_rect;
    int m_selectionPage = 0;
    bool m_pathFlag = false;
    std::unique_ptr<CScrapTextBlock> m_textBlock;
    // What the Edit tab's boxes and gallery were last sent.
    std::u16string m_shownFace, m_shownSize;
    int64_t m_shownColor = -1;
    std::unique_ptr<CAnnotRichTextEdit> m_editor;
    CAnnotRichTextEdit *m_activeEditor = nullptr;
    bool m_applying = false;
};

namespace tavro {

// The program's layers with the scrap layer in place of the placeholder.
std::vector<std::unique_ptr<CLayerBase>> WithScrapLayer(std::vector<std::unique_ptr<CLayerBase>> layers, CPDFBook *book,
                                                        plat::Window *window);

}  // namespace tavro

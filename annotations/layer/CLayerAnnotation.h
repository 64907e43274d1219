#pragma once
// The page view's "ANNOTATION" layer: it draws the models the annotation
// manager holds for the visible pages (those the page rendering leaves to
// it), keeps its own selection of models and draws it by exact XOR,
// selects, moves, resizes, deletes and opens annotations from the mouse,
// the keys and its context menus, and reacts to the document events.
//
// Split by concern: CLayerAnnotation.cpp (selection, drawing, hit tests,
// cursor), CLayerAnnotationInput.cpp (mouse, keys, commands, deleting,
// pop-up notes), CLayerAnnotationEvents.cpp (document events and the
// automatic save), CLayerAnnotationMove.cpp (the drags and moves).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "annotations/layer/AnnotSelection.h"
#include "view/CLayerBase.h"
#include "view/ViewAccelerators.h"
#include "view/creators/CToolAnnotCreator.h"

class CAnnotRichTextEdit;
class CTavroAnnotation;
class CTavroAnnotManager;
class CUndoInfo;
class PageAnnotEditor;

namespace tavro {
struct AnnotPropertySnapshot;
class PopupNoteWindow;
class XorAnnotCanvas;
struct AnnotDragContext;
}  // namespace tavro

// The application's dialogs the layer runs by name (plat::Prompt): the
// user information, whose fields are the talker's keys, and the stamp
// library.
constexpr char kUserInfoDialogName[] = "User Info";
constexpr char kStampLibraryDialogName[] = "CStampTmplDlg";
// The annotation properties, on the fields of AnnotPropertyFields.h.
constexpr char kAnnotPropertiesDialogName[] = "CAnnotationInfoDlg";

// The name the view finds the annotation layer by.
constexpr char16_t kAnnotationLayerName[] = u"ANNOTATION";

// Kinds of DOC_EVENT_ANNOTS_CHANGED the layer sends and reacts to, beyond
// those of the view's header.
constexpr int kAnnotsClosePopup = 0x02;
constexpr int kAnnotsPopupStaleFirst = 0x06;
constexpr int kAnnotsPopupStaleLast = 0x09;
constexpr int kAnnotsCloseNoteWindow = 0x0A;
constexpr int kAnnotsStyleKept = 0x40;
constexpr int kAnnotsSelected = 0x50;
constexpr int kAnnotsUnselect = 0x80;
constexpr int kAnnotsDelete = 0xB0;

// Cursors over the selection's handles and models (the drags show theirs).
constexpr int kCursorOverAnnot = 325;
constexpr int kCursorSizeNWSE = 30983;
constexpr int kCursorSizeNESW = 30984;
constexpr int kCursorSizeNS = 30985;
constexpr int kCursorSizeWE = 30986;
constexpr int kCursorSizeAll = 30987;
// The system's arrow and hand.
constexpr int kCursorArrow = 32512;
constexpr int kCursorSystemHand = 1;

class CLayerAnnotation : public CLayerBase {
public:
    CLayerAnnotation(CPDFBook *book, plat::Window *view);
    ~CLayerAnnotation() override;

    // --- the layer's operations
    void Attach(CPDFBook *book, plat::Window *view) override;
    void Delete() override;
    // The clipboard (CLayerAnnotationClipboard.cpp): the selected
    // annotations of the primary selection's page copied as one
    // "TAVRO_ANNOTS" block; pasted onto the current page as one undo step.
    void Copy() override;
    void Cut() override;
    void Paste() override;
    void Deselect() override;
    bool CanDo(int kind) override;
    void SetDisplayState(int state) override;
    int Show(bool show) override;
    void Draw(tavro::ViewDC *dc) override;
    bool OnScroll(int dx, int dy, bool doScroll) override;
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonDblClk(unsigned flags, tavro::BookPoint point) override;
    // While the rich-text editor is open: its keys, typed text, presses
    // inside it, composition and the focus; a press elsewhere commits it.
    bool PreTranslateMessage(const tavro::ViewMessage &msg) override;
    bool OnRButtonDown(unsigned flags, tavro::BookPoint point) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, tavro::CmdUI &ui) override;
    // The document closed: the selection, the note window and the
    // loaded flag are forgotten.
    void OnDocClosed();

    // --- the selection
    // Does nothing unless the model's page is shown. ctrl: Ctrl+click adds
    // the model, or takes it out when it is in; a plain click makes it the
    // only selection, unless it is selected already. Always 0.
    int SelectModel(CTavroAnnotation *model, bool ctrl);
    bool UnselectModel(CTavroAnnotation *model);
    // Without drawing.
    void ClearSelection() { m_selection.clear(); }
    // The model at that position of the selection order, any position
    // outside it the primary one; null when none.
    CTavroAnnotation *GetSelectedModel(int position) const { return m_selection.at(position); }
    // Selected models of hidden pages or filtered out leave the selection.
    void DropHiddenFromSelection();
    bool IsSelectionMovable();
    // The selected model whose handle (0..7) or line point (above 65536)
    // is under the point, the primary selection tried first; null when
    // none or the document is not editable.
    CTavroAnnotation *HitTestSelectionHandles(int *code, tavro::BookPoint point);
    // The selection by XOR; drawing it twice restores the pixels. dc: the
    // paint, null outside a paint (the view's pixels, shown as drawn).
    // offset: a move drag's; replacement: a resize drag's rectangle.
    void DrawSelectionXor(tavro::ViewDC *dc, int dx, int dy, const plat::ui::Rect *replacement);
    // Deletes the selected models and their annotations, one undo record
    // each; the caller holds the undo group.
    void DeleteSelected();
    const tavro::AnnotSelection &selection() const { return m_selection; }

    // --- pop-up notes
    // 1 when a note window opened for the model.
    int OpenPopupNote(CTavroAnnotation *model);
    // Ends the edit in progress (the note stays open).
    void ClosePopupNote();
    // Shows a model's note (its snapshot, or its place and size when its
    // page is away) and marks it open; closes it, ending its edit first.
    void ShowNote(CTavroAnnotation *model);
    void CloseNote(CTavroAnnotation *model);
    // The selection's notes shown, the primary one's window opened, as one
    // undo group open while that window is; or all closed as one group.
    void OpenSelectedNotes();
    void CloseSelectedNotes();
    bool HasPopupNote() const { return m_noteWindow != nullptr; }
    // The undo group a pop-up's edit is recorded in: a double-click's, or
    // the one a new sticky note shares with its text. It ends with the
    // pop-up, or at once when none opens, and with the document.
    void BeginNoteGroup();
    void EndNoteGroup();
    bool NoteGroupOpen() const { return m_noteGroupOpen; }

    // --- the in-place rich-text editor (CLayerAnnotationRichText.cpp)
    // 1 when the editor opened over the free-text model, 0 when the
    // document, the lock or the model refuse it.
    int OpenRichTextEditor(CTavroAnnotation *model);
    // Writes the edited text back as one undo step (a new typewriter's
    // creation, an emptied typewriter's deletion).
    void CommitRichTextEditor();
    // Commits, hides and closes the editor.
    void CloseRichTextEditor();
    bool RichTextEditorOpen() const;
    CAnnotRichTextEdit *GetRichTextEditor() const { return m_richEdit.get(); }

    // --- the Annotation Edit tab's styles (CLayerAnnotationStyles.cpp)
    // Each changes the selected models of its kinds and their annotations,
    // one record each: the number changed.
    int SetSelectionFontName(const std::u16string &face);
    int SetSelectionFontSize(intptr_t hundredths);
    // target: a CUndoAnnotSetColor target; color -1 for none.
    int SetSelectionColorOf(int target, int64_t color);
    // step 0: every model to percent; else each model's own plus step.
    int SetSelectionOpacity(int percent, int step);
    int SetSelectionBorderWidth(double width);
    // Bold, italic, underline, strike-out and the alignments.
    void OnFontStyleCommand(int id);
    // Codes 3601 to 3609 of the ribbon; 1 when the editor took them.
    int OnStyleRequest(uint32_t code, intptr_t arg);
    // The selection's common size, face, opacity and line width to the tab.
    void UpdateStyleControls(int activateTab);
    bool RunStyleCommand(int id);
    bool UpdateStyleCommand(int id, tavro::CmdUI &ui);

    // --- talk records
    // Copies the XML of one model, or of every named model, into its talk
    // record: the number of records changed.
    int SyncTalks(CTavroAnnotation *only);
    // The side file of a downloaded document's notes: the user's annotation
    // folder, the document's key and ".xml"; empty without either.
    std::string GetTalkFilePath() const;

    // --- the drags and moves (CLayerAnnotationMove.cpp)
    // Moves the selection by device pixels as one undo group: the number
    // of models moved.
    int MoveSelection(int dx, int dy);
    // A press on a handle (0..7) or line point (above 65536) of a selected
    // model with the hand tool: the drag runs from the point; oldRect is
    // the annotation's bounds as the PDF has them, deviceRect the same on
    // the view. True when the press is taken.
    bool TrackSelectionHandle(CTavroAnnotation *model, int code, const double *oldRect,
                              const plat::ui::Rect &deviceRect, tavro::BookPoint point);
    // The move drag of the selection from the press point.
    void TrackMoveDrag(tavro::BookPoint point);
    // What the drags draw with.
    tavro::AnnotDragContext DragContext();
    // Align Left .. Match Size of the context menu; false for other ids.
    bool RunPlacementCommand(int id);
    bool UpdatePlacementCommand(int id, tavro::CmdUI &ui);

    // --- the commands over all annotations (CLayerAnnotationCommands.cpp)
    bool RunAnnotsCommand(int id);
    bool UpdateAnnotsCommand(int id, tavro::CmdUI &ui);
    // Every annotation but toggle-layer and drag-drop ones leaves the
    // document, as one undo step when asked: the number removed.
    int DeleteAllAnnots(bool withUndo);
    // Draws the annotations into their pages' content and removes them,
    // one undo step: the number flattened.
    int FlattenAllAnnots();
    int FlattenSelectedAnnots();
    // The manager's filters onto every page's annotations.
    void ReapplyFilters();
    // The stamp library's dialog, then the stamps' change told.
    void OnManageStamps();
    // The local talker's "User Info"; its name becomes the next author.
    void OnUserInfo();
    // Shows or hides the note of every model, one undo step.
    void ShowAllNotes(bool show);

    // --- the properties dialog (CLayerAnnotationProperties.cpp)
    // Editable, with exactly one model selected.
    bool CanShowProperties() const;
    void OnProperties();

    // --- the exchange with files (CLayerAnnotationExchange.cpp)
    // Export All (or Selected) and Import through the file dialogs; a
    // failed export says so with the path.
    void ExportDialog(bool selectedOnly);
    void ImportDialog();
    // Without dialogs: 1 when the file was written.
    int ExportToFile(const std::string &path, bool xfdf);
    int ExportTalksToFile(const std::string &path);
    // The selection's annotations (not stamps, attachments or sounds) in
    // the format of the path's extension.
    int ExportSelectedToFile(const std::string &path);
    // One file by its extension, one undo step: the number of annotations
    // created, 0 when nothing came.
    int ImportFile(const std::string &path);
    int ImportFdfFile(const std::string &path);
    int ImportXfdfFile(const std::string &path);
    int ImportTalksFile(const std::string &path);
    // For the panes and the batch modes, without dialogs. The talks file
    // imports as one undo step; FDF and XFDF through the book, which
    // rebuilds every model and records no undo: true when any came.
    int ImportTalksFromFile(const std::string &path);
    bool ImportFromFile(const std::string &path, bool xfdf);

    // Whether the clipboard holds an annotation block.
    bool ClipboardOffersAnnots() const;

    // --- what the operations check
    bool HasDocument() const;
    // Open, content changes allowed, not locked, with an editing service.
    bool CanChangeDocument() const;
    // A document open, annotations editable and the book not locked.
    bool IsEditable() const;
    bool HandToolCurrent() const;
    CTavroAnnotManager *Manager() const;

    // The automatic save's hook for tests: the save to the document's own
    // path (the book's save by default); above 0 on success.
    std::function<int(const std::string &path)> saveDocument;

private:
    // Runs drawing on the paint's part of the pixels only, or on the
    // view's pixels outside a paint.
    void OnPixels(tavro::ViewDC *dc, const std::function<void(tavro::XorAnnotCanvas &)> &draw);
    void DrawSelectionOn(tavro::XorAnnotCanvas &canvas, const plat::ui::Rect *replacement);
    // Erases the selection's drawing, runs the change, draws it again.
    void Redraw(const std::function<void()> &change);
    void Invalidate();
    void Post(int code, intptr_t arg);
    intptr_t Send(int code, intptr_t arg);
    // The selection changed its annotations: talks-dirty and modified.
    void MarkChanged();

    // Styles (CLayerAnnotationStyles.cpp).
    bool StyleFrameReady() const;
    void PushStyleRecord(std::unique_ptr<CUndoInfo> record);
    // Writes name as the PDF annotation's font, refits it and records the
    // change from oldName (recordedName is what redo sets); false when the
    // annotation already has that font or the write fails.
    bool WriteAnnotFontName(CTavroAnnotation *m, PageAnnotEditor &editor, int at, const std::u16string &oldName,
                            const std::u16string &name, const std::u16string &recordedName);
    void StyleChanged(CTavroAnnotation *model);
    void FinishStyleChange(int changed);
    CTavroAnnotation *DefaultStyleOf(const CTavroAnnotation *model);
    void SaveDefaults();
    int VisitSelection(const std::function<bool(CTavroAnnotation *)> &passes,
                       const std::function<bool(CTavroAnnotation *, PageAnnotEditor &, int)> &visit);
    int EditorStyleRequest(uint32_t code, intptr_t arg);
    void SendText(int code, const std::u16string &text);
    // What the update handlers show in the tab, by display event: a value
    // goes again only when it differs from the last one sent, so a box the
    // user is typing into keeps the typing.
    void ShowControlText(int code, const std::u16string &text);
    void ShowControlColor(int code, int64_t color);
    // The selected models' common colour (-1 when they differ or none
    // passes), the walk stopping at the first difference.
    int64_t CommonColor(const std::function<bool(const CTavroAnnotation &)> &passes,
                        const std::function<int64_t(const CTavroAnnotation &)> &color) const;
    // A selected annotation is not a form stamp (one not on its page
    // counts as none).
    bool SelectionHasNonFormStamp() const;

    // What the dialog changed of the model (before: its values then) into
    // its annotation, as one undo step.
    bool WriteModelProperties(CTavroAnnotation *model, const tavro::AnnotPropertySnapshot &before);
    // The filters' commands; the author of the filter's index (the local
    // one for a negative index).
    void RunFilterCommand(int id);
    std::u16string FilterAuthorName(int index) const;
    // The models again, the caches dropped and the document's change told.
    void AfterFlatten();
    // An import's undo group: the annotations of the records' names on
    // their pages removed, then create() run, then a creation record for
    // each new annotation with a model. records: (page, name).
    int ImportWithUndo(const std::vector<std::pair<int, std::string>> &records, const std::function<int()> &create);
    void RemoveReplacedAnnot(int page, const std::string &name);

    // Input (CLayerAnnotationInput.cpp).
    bool PressOnHandle(unsigned flags, tavro::BookPoint point, bool *consumed);
    void OpenAttachment(CTavroAnnotation *model, int kind);
    void PlaySound(CTavroAnnotation *model);
    CTavroAnnotation *SoleSelected(int type) const;

    // Document events (CLayerAnnotationEvents.cpp).
    int OnAnnotsChanged(intptr_t arg);
    void SelectAndShow(int annotNumber);
    // A new highlight or underline without its text takes the page's text
    // of its range.
    void TakeMarkedText(CTavroAnnotation *model);
    void AutoSave();
    void DocumentReady();
    void PageLeft();

    tavro::AnnotSelection m_selection;
    std::map<int, std::u16string> m_shownTexts;
    std::map<int, int64_t> m_shownColors;
    std::unique_ptr<tavro::PopupNoteWindow> m_noteWindow;
    // Made on the first opening, kept for the layer's life; the active
    // editor is it while it edits.
    std::unique_ptr<CAnnotRichTextEdit> m_richEdit;
    CAnnotRichTextEdit *m_activeEditor = nullptr;
    bool m_closingEditor = false;
    // A double-click opens the note: its edit is one undo group, opened
    // once the window opened and closed once when it closes.
    bool m_noteFromDoubleClick = false;
    bool m_noteGroupOpen = false;
    bool m_annotsLoaded = false;
    // Change kinds 0x10 and 0x20 seen while undoing or redoing.
    uint32_t m_pendingChanges = 0;
    // After a failing automatic save (reported once, by the save) the user
    // saves: no more automatic saves of this document.
    bool m_autoSaveFailed = false;
    // Kind 0x60 for a model of a hidden page: its number while the page
    // change settles, and the posted looks taken so far.
    int m_keptSelection = 0;
    int m_keptTries = 0;
    // What this layer's clipboard did last, and the book's page then.
    enum PasteState { kNothingCopied = 0, kCopied = 1, kCut = 2, kPastedElsewhere = 3, kPastedAgain = 4 };
    int m_pasteState = kNothingCopied;
    int m_clipSourcePage = 0;
};

namespace tavro {

// The program's layers: the view's seven, with this one in place of the
// "ANNOTATION" placeholder.
std::vector<std::unique_ptr<CLayerBase>> MakeProgramLayers(CPDFBook *book, plat::Window *window);

}  // namespace tavro

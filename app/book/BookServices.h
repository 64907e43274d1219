#pragma once
// The services a book attaches to its document, as small interfaces: the
// subsystems that build them (annotations, forms and scripts, text, tags,
// the writer, talk records) call the book back, so the book declares what
// it needs here and each of them installs its maker at start-up. A book
// without a service skips what it would do with it.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/BookGeometry.h"
#include "ui/core/Geometry.h"

class CDocUpdateEditor;
class COutlineEditor;
class CPDFBook;
class CTavroAnnotation;
class EngineDocument;
class LinkAction;

namespace plat {
class Bitmap;
class Brush;
class Graphics;
}  // namespace plat

// Book properties set by the owner: keys compare without letter case;
// switches hold "YES".
class CPropertyMap {
public:
    std::string GetString(const std::string &key) const;
    void SetString(const std::string &key, const std::string &value);
    // Stores "YES" under the key.
    void SetFlag(const std::string &key);
    bool HasKey(const std::string &key) const;
    // The value as a decimal number, 0 when absent or not a number.
    int GetInt(const std::string &key) const;
    // Whether a switch is on: absent counts as on when absentIsOn.
    bool IsOn(const std::string &key, bool absentIsOn) const;

private:
    std::map<std::string, std::string> values;  // lower-cased keys
};

namespace tavro {

class PageAnnotLookup;

// A talk record read from the talk block stored after the PDF data.
struct TalkRecord {
    std::u16string name;
    std::string appearanceXml;
};

// The annotation models of the document.
class AnnotManagerService {
public:
    virtual ~AnnotManagerService() = default;
    virtual void SetAuthor(const std::u16string &name) = 0;
    virtual bool HasModel(const std::u16string &name) = 0;
    // A model built from a talk's appearance XML under the talk's name.
    virtual void AddTalkModel(const TalkRecord &talk) = 0;
    // Every page's models (player models for player books).
    virtual void LoadPageAnnots(bool asPlayer) = 0;
    // The models of one page not loaded yet (every page below 1), for the
    // render workers too: the number added.
    virtual int LoadPageModels(int /*page*/) { return 0; }
    virtual void ClearModified() = 0;
    virtual void Reset() = 0;
    // The lookups under the mouse (client point on a page): a model index
    // or -1. Managers without models answer nothing.
    virtual int Count() { return 0; }
    virtual int HitTest(int /*page*/, int /*x*/, int /*y*/) { return -1; }
    virtual int HitTestPopup(int /*page*/, int /*x*/, int /*y*/) { return -1; }
    virtual CTavroAnnotation *GetModel(int /*index*/) { return nullptr; }
    // The model's toggle-layer record: kNoToggle, or whether it is hidden.
    static constexpr int kNoToggle = -1;
    virtual int ToggleState(int /*index*/) { return kNoToggle; }
    // An action changed annotations: the manager's changed flag and its
    // book's modified flag.
    virtual void MarkChanged() {}
};

// One change the annotation editing service recorded.
struct AnnotChange {
    int page = 0;
    double rect[4] = {0, 0, 0, 0};  // page space
    int kind = 0;                   // 0 and 1 page content (1 annotations only), 2 other
};

// The annotation editing service of a document: it holds its lock from
// SelectPage to ReleasePage, and reads and writes annotation dictionaries
// of the selected page.
class AnnotEditingService {
public:
    virtual ~AnnotEditingService() = default;
    // After the writer is attached: binds the service to the document and
    // its update editor (null: no appearance fonts).
    virtual void Attach(EngineDocument * /*document*/, CDocUpdateEditor * /*editor*/) {}
    virtual void Detach() {}
    virtual void SelectPage(int page) = 0;
    virtual void ReleasePage() = 0;
    // Of the selected page's annotation with that object number; -1 when
    // there is none.
    virtual int GetFlags(int objNum) = 0;
    virtual bool SetFlags(int objNum, int flags) = 0;
    virtual int GetIntValue(int objNum, const char *key, int defaultValue) = 0;
    // 1, 0, or -1 when absent.
    virtual int GetBoolValue(int objNum, const char *key) = 0;
    // Removes the selected page's annotation with that object number with
    // its pop-ups and replies: the position it had, -1 when none.
    virtual int RemoveAnnot(int /*objNum*/) { return -1; }
    // Puts a removed annotation back on the selected page at the position:
    // whether it is there.
    virtual bool ReinsertAnnot(int /*position*/, int /*objNum*/) { return false; }
    // The annotation manager's page lookups over the same selection; null
    // without them.
    virtual PageAnnotLookup *PageLookup() { return nullptr; }
    virtual std::vector<AnnotChange> GetChanges() = 0;
    virtual void ResetChanges() = 0;
};

// The talk client: the talk records of the document and their identity.
class TalkService {
public:
    virtual ~TalkService() = default;
    // The talker's "nm" value, empty without a talker.
    virtual std::u16string AuthorName() = 0;
    // Parses a talk block into its top-level talks.
    virtual std::vector<TalkRecord> LoadTalksText(const std::string &bytes) = 0;
    virtual void Activate(const std::u16string &name, const std::u16string &activationText) = 0;
    virtual void ClearDirty() = 0;
    virtual void Reset() = 0;
};

// One coloured bookmark tag.
struct BookmarkTag {
    int page = 1;
    uint32_t color = 255;  // 0x00BBGGRR
};

// The coloured bookmark tags of the book and the ones kept inside the PDF.
class TagManagerService {
public:
    virtual ~TagManagerService() = default;
    // Reads the "ColoredBookmark" block stored after the PDF data.
    virtual bool LoadArchive(const std::string &bytes) = 0;
    // Drops stored tags of pages that are gone, then loads the tags of the
    // document.
    virtual void LoadFromDocument(EngineDocument *document) = 0;
    virtual void RemoveAll() = 0;
    virtual void ClearModified() = 0;
    // The document was saved with the tags in its store: the tags' own file
    // is brought up to date too, then nothing is left to save.
    virtual void DocumentSaved() { ClearModified(); }
    virtual bool ShowsTags() = 0;
    virtual int Count() = 0;
    virtual BookmarkTag GetTag(int index) = 0;
};

// The form model with its field tree.
class FormModelService {
public:
    virtual ~FormModelService() = default;
    virtual void Attach(EngineDocument *document) = 0;
    // Fills the fields from the private form-data XML (UTF-8 text).
    virtual void ApplyFormXml(const std::string &xml) = 0;
    virtual bool HasFieldTree() = 0;
    // Whether any field is a signed signature field.
    virtual bool HasSignedSignature() = 0;
    virtual void Clear() = 0;
    // What actions use; a model without fields answers nothing.
    virtual int FieldCount() { return 0; }
    virtual std::u16string GetFieldName(int /*field*/) { return {}; }
    // -1 when absent.
    virtual int FindFieldByObjNum(int /*objNum*/) { return -1; }
    virtual int FindFieldByWidget(int /*objNum*/) { return -1; }
    virtual int FindFieldByName(const std::u16string & /*name*/) { return -1; }
    // The field's widgets as (page, object number).
    virtual std::vector<std::pair<int, int>> GetWidgets(int /*field*/) { return {}; }
    // The number of values changed.
    virtual int SetFieldValue(int /*field*/, const std::u16string & /*value*/) { return 0; }
};

// The script engine's document registry.
class ScriptEngineService {
public:
    virtual ~ScriptEngineService() = default;
    virtual void RegisterDocument(const std::string &name, CPDFBook *book) = 0;
    virtual void UnregisterDocument(const std::string &name) = 0;
    // Selects the document and locks the engine; false when it cannot.
    virtual bool SelectDocument(const std::string &name) = 0;
    virtual void RunScript(const std::string &script) = 0;
    // A script as an event of a field (UTF-8 names; eventName may be empty).
    virtual void RunFieldEvent(const std::string & /*target*/, const std::string & /*source*/,
                               const std::string & /*eventName*/, const std::string &script) {
        RunScript(script);
    }
    virtual void Unlock() = 0;
    // The script that sets up a registered document (its information
    // dictionary) before any other of its scripts runs: run now here; an
    // engine that starts on first use runs it then.
    virtual void SetStartScript(const std::string &name, const std::string &script) {
        if (!SelectDocument(name)) return;
        RunScript(script);
        Unlock();
    }
};

// The writer side of an open document: incremental writer, update editor,
// outline editor, attachments and the data stored with the PDF.
class DocumentEditingService {
public:
    virtual ~DocumentEditingService() = default;
    // After an open: binds writer, update editor, outline editor and
    // attachments to the document.
    // cjkCollection: the character collection the font manager falls back
    // to for the system's language ("Adobe-Japan1"...), empty for none.
    virtual void Attach(EngineDocument *document, const std::string &tempFolder, bool encrypted,
                        const std::string &cjkCollection) = 0;
    // The named blocks stored after the PDF data of the file.
    virtual std::map<std::string, std::string> LoadCustomData(const std::string &path) = 0;
    // The document's private form data, empty when it has none.
    virtual std::string LoadPrivateFormData() = 0;
    // Replaces it (a pending edit); 1 when stored.
    virtual int SavePrivateFormData(const std::string & /*data*/) { return 0; }
    virtual void Detach() = 0;
    // Writes the pending edits as an incremental update into path (the
    // document's own file, replaced safely, or a copy): above 0 on success.
    virtual int SaveUpdate(const std::string & /*path*/) { return 0; }
    // The update editor while attached, else null.
    virtual CDocUpdateEditor *UpdateEditor() { return nullptr; }
    // The outline editor over the document's outline while attached, else null.
    virtual COutlineEditor *OutlineEditor() { return nullptr; }
};

// The quiz widgets of player books.
class QuizWidgetService {
public:
    virtual ~QuizWidgetService() = default;
    virtual void Build() = 0;
    virtual void Clear() = 0;
    // At least 1 when the group was graded, or reset.
    virtual int GradeGroup(const std::u16string & /*group*/) { return 0; }
    virtual int ResetGroup(const std::u16string & /*group*/) { return 0; }
    // Draws the result marks into a rendered page or tile (any thread).
    virtual void DrawMarks(plat::Bitmap * /*image*/, int /*page*/, const plat::ui::Rect & /*clip*/,
                           double /*resolution*/) {}
};

// A running page turn (the view's page-turn tool, made by the view while
// the user turns a page): the book draws it and tells it which pages show
// through the curl.
class PageTurnToolService {
public:
    // Direction bits: the turn started at the right edge, or the left one.
    static constexpr int kFromRight = 0x10;
    static constexpr int kFromLeft = 0x20;
    // The drag state in the low bits: dragged or completing, cancelled.
    static constexpr int kStateMask = 0x0F;
    static constexpr int kCompleting = 1;
    static constexpr int kCancel = 2;
    static constexpr int kAutomatic = 0;

    virtual ~PageTurnToolService() = default;
    // The direction bits and drag state of the turn.
    virtual int DirectionAndState() const = 0;
    virtual void SetViewRotation(int /*degrees*/) {}
    // Moves the fold to a point of the tool's rectangle; true when the
    // window must repaint.
    virtual bool DragTo(int /*x*/, int /*y*/) { return false; }
    // kCompleting, kCancel or kAutomatic (a full automatic turn) becomes
    // the drag state, and the automatic motion starts.
    virtual void Release(int /*how*/) {}
    virtual bool IsReleased() const { return true; }
    // One step of the motion; true when something changed.
    virtual bool Animate() { return false; }
    virtual bool IsFinished() const { return true; }
    // The measured drag in pixels.
    virtual int DragDistance() const { return 0; }
    // The curl plus 5 pixels, in the tool's coordinates.
    virtual plat::ui::Rect GetUpdateRect() const { return {}; }
    // The page whose bookmark tags the leaf carries; 0 none.
    virtual void SetTagPage(int page) = 0;
    // Draws the curl and the pages seen through it (nextPage 0: none), the
    // graphics moved to the tool's origin; the backdrop fills what no page
    // covers.
    virtual void Draw(CPDFBook &book, plat::Graphics *graphics, int page, int nextPage, int flag,
                      const plat::Brush &backdrop) = 0;
};

// What a new page turn is given.
struct PageTurnStart {
    plat::ui::Rect rect;  // the page or spread moved to (0, 0)
    int direction = 0;    // kFromRight or kFromLeft with kCompleting
    int grabX = 0;        // relative to rect
    int grabY = 0;
    int mode = 1;  // 1 single leaf, 2 double
    int kind = 2;  // the book's page-turn mode; 3 a single-page backward turn
    bool stacked = false;
};

// How a book gets its services; each maker may be empty (no service).
struct BookServiceFactory {
    std::function<std::unique_ptr<AnnotManagerService>(CPDFBook &)> annotManager;
    std::function<std::unique_ptr<TalkService>(CPDFBook &)> talk;
    std::function<std::unique_ptr<TagManagerService>(CPDFBook &)> tags;
    std::function<std::unique_ptr<FormModelService>(CPDFBook &)> formModel;
    std::function<std::unique_ptr<DocumentEditingService>(CPDFBook &)> editing;
    std::function<std::unique_ptr<QuizWidgetService>(CPDFBook &)> quiz;
    std::function<std::unique_ptr<AnnotEditingService>(CPDFBook &)> annotEditing;
    // The view's page-turn tool; without it pages change without a turn.
    std::function<std::unique_ptr<PageTurnToolService>(CPDFBook &, const PageTurnStart &)> pageTurnTool;
    // Writes a media action's clip into the folder and records its path in
    // the action's play settings; false when there is none.
    std::function<bool(LinkAction *, const std::string &folder)> extractMediaFile;
    // Draws the annotations of the visible pages under a running page turn
    // (books of the player).
    std::function<void(CPDFBook &, plat::Graphics *)> drawVisibleAnnotations;
    // Writes the book's document as it stands, whole and compacted, to path
    // (replaced only once complete): above 0 on success. Saves after a
    // redaction go through it.
    std::function<int(CPDFBook &, const std::string &path)> saveCompacted;
    // Shared by every book of the process.
    ScriptEngineService *scripts = nullptr;
};

// The CJK character collection of a locale name ("ko_KR.UTF-8"): Korean,
// Japanese, traditional (zh_TW) or simplified (zh_CN) Chinese; empty for
// any other.
std::string DefaultCjkCollectionFor(const std::string &locale);
// The same for the process's locale (LC_ALL, LC_CTYPE, then LANG).
std::string DefaultCjkCollection();

// Installed at start-up (tests install recording stand-ins); books made
// afterwards use it.
void SetBookServiceFactory(BookServiceFactory factory);
const BookServiceFactory &GetBookServiceFactory();

}  // namespace tavro

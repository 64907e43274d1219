#pragma once
// Builds the annotation models of a page from its annotation dictionaries:
// which annotations get a model and of which kind, which keys fill which
// properties, the toggle-layer, drag-drop and zoom-box keys, and a talk
// record per model with the annotation's replies. The manager's lock is
// held for a whole load, then the editing service's (SelectPage).
#include <set>

class CPDFBook;
class CTalk;
class CTalkClient;
class CTavroAnnotManager;
class CTavroAnnotation;
class PageAnnotEditor;

namespace tavro {

// Which feature keys a load reads, from the book's name and properties.
struct AnnotSupport {
    bool toggleLayer = false;
    bool animation = false;
    bool dragDrop = false;
};
AnnotSupport AnnotSupportOf(CPDFBook *book);

}  // namespace tavro

// The models of one page, or of every page when page is below 1 or above
// the page count; pages loaded before are skipped. The number added; 0
// without a book or editor.
int LoadPageAnnots(CTavroAnnotManager &manager, PageAnnotEditor *editor, int page);
// The model of the annotation at index on an already loaded page (undo and
// redo put annotations back); 1 when one was added.
int ReloadAnnot(CTavroAnnotManager &manager, PageAnnotEditor *editor, int page, int index);
// The model of the annotation at index of the selected page, or null.
CTavroAnnotation *BuildModel(CTavroAnnotManager &manager, PageAnnotEditor *editor, int page, int index,
                             int toggleLayerSupport, int animationSupport, int dragDropSupport);
// The state-less replies of the annotation at index as talks under parent,
// recursively; each reply once, however the IRT entries loop.
void LoadReplies(int index, PageAnnotEditor *editor, CTalkClient *talkClient, CTalk *parent);

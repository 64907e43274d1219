#pragma once
// Writes annotation models back into their document: the PDF annotation of
// a new model, a model's properties into its annotation, and the talk
// replies of a model as reply annotations. The keys written are the ones
// the loader reads. Called on the user-interface thread; each operation
// holds the editing service's selection from the page selection to the
// release.
#include <cstdint>
#include <string>

class CTalk;
class CTavroAnnotManager;
class CTavroAnnotation;
class PageAnnotEditor;

// Creates the annotation of a new model on its page; its object number (0
// when none was made). related: a stream handle of the update editor the
// new annotation takes (the embedded file of an attachment, the image of
// an image stamp, the samples of a sound), 0 for none; a handle it did not
// take is dropped. formSource: the form appearance source of a form stamp.
int CreatePdfAnnot(CTavroAnnotManager &manager, PageAnnotEditor *editor, CTavroAnnotation *model, int32_t related = 0,
                   const std::string &formSource = std::string());
// Writes the model into the annotation with its object number; that
// number, or 0 when the annotation is not on the model's page.
int WriteModel(CTavroAnnotManager &manager, PageAnnotEditor *editor, CTavroAnnotation *model, int writeStyle,
               int writeContents);
// Writes the reply talks under the annotation objNum of the selected page,
// recursively; the number of replies created or updated.
int WriteReplies(PageAnnotEditor *editor, CTavroAnnotation *model, int objNum, CTalk *talk);

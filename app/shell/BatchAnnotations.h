#pragma once
// The batch mode's "delete all annotations" until the annotation layer
// does it: the markup annotations leave every page's Annots as pending
// edits of the document-update editor; links and form widgets stay.
class CDocUpdateEditor;

namespace tavro {

// The number of annotations taken off the pages; 0 changes nothing.
int RemoveMarkupAnnotations(CDocUpdateEditor &editor);

}  // namespace tavro

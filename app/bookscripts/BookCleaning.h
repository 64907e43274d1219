#pragma once
// Hidden data cleaned out of a book's document before it is shared: each
// removal goes through the incremental writer, so the next save leaves the
// objects out. Every operation stops background work first and answers 0
// (or false) without an open document or the editing services it needs.
class CPDFBook;

namespace tavro {

// The catalog's Metadata stream: true when the catalog had one.
bool RemoveMetadata(CPDFBook &book);
// The trailer's Info dictionary: true when the trailer had one.
bool RemoveDocInfo(CPDFBook &book);
// Every form field, widget by widget: the number of widgets removed.
int RemoveFormFields(CPDFBook &book);
// Every entry of the attachment name tree: the number there was.
int RemoveAttachments(CPDFBook &book);
// Page thumbnails and page metadata streams (with the metadata below the
// pages' resources), each when chosen: the number of objects removed.
int RemoveThumbsAndMetadata(CPDFBook &book, bool thumbnails, bool pageMetadata);

// Groups of annotation kinds for RemoveAnnotsOfKinds. Comments are every
// kind outside the other groups but Redact marks.
enum AnnotKindGroup : int {
    kAnnotGroupFields = 1,
    kAnnotGroupAttachments = 2,
    kAnnotGroupComments = 4,
    kAnnotGroupLinksAndMedia = 8,
};
// The annotations of the chosen groups on every page: the number removed.
int RemoveAnnotsOfKinds(CPDFBook &book, int groups);

}  // namespace tavro

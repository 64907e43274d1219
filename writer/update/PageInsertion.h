#pragma once
// Inserting a range of another document's pages, as page editing does.
class CDocUpdateEditor;
class EngineDocument;

namespace tavro {

// Pages first..last of source after page `after` of the editor's document
// (0: before the first): new pages with the source pages' content, then
// their annotations, the form fields of copied widgets and a balanced page
// tree. Every page is in place before any annotation is copied, so that
// links between the inserted pages land on their copies. False when a
// number is out of range or a step failed.
bool InsertDocumentPages(CDocUpdateEditor *editor, EngineDocument *source, int first, int last, int after);

}  // namespace tavro

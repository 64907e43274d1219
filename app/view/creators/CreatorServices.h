#pragma once
// The annotation services of a book as the creators and their undo record
// reach them: the manager of its models, the page annotation editor of its
// editing service and the talk client the manager names models from. Each
// is null when the book has none.
#include <cstdint>

class CDocUpdateEditor;
class CPDFBook;
class CTalkClient;
class CTavroAnnotManager;
class PageAnnotEditor;

namespace tavro {

CTavroAnnotManager *BookAnnotManager(CPDFBook *book);
PageAnnotEditor *BookAnnotEditor(CPDFBook *book);
CTalkClient *BookTalkClient(CPDFBook *book);
CDocUpdateEditor *BookUpdateEditor(CPDFBook *book);

// Aborts and forgets a stream handle of the book's update editor that no
// annotation took (nothing for 0 or a handle already taken).
void DropStreamHandle(CPDFBook *book, int32_t handle);
// The creation record of the annotation with that number on the page, at
// the place the page's list has it now (nothing when it is not there).
int RecordAnnotCreateUndoOf(CPDFBook *book, int page, int annotNumber);

}  // namespace tavro

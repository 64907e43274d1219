#pragma once
// The annotation services of a book as the creators and their undo record
// reach them: the manager of its models, the page annotation editor of its
// editing service and the talk client the manager names models from. Each
// is null when the book has none.
class CPDFBook;
class CTalkClient;
class CTavroAnnotManager;
class PageAnnotEditor;

namespace tavro {

CTavroAnnotManager *BookAnnotManager(CPDFBook *book);
PageAnnotEditor *BookAnnotEditor(CPDFBook *book);
CTalkClient *BookTalkClient(CPDFBook *book);

}  // namespace tavro

#pragma once
// The annotation layer's tool commands: each makes its creator tool, which
// the view takes as its current tool. A row's commands (the Annotations
// tab's and the Home tab's) make the same tool and are checked while it is
// current.
#include <memory>

class CPDFBook;
class CToolBase;

namespace plat {
class Window;
}

namespace tavro {

// The creator of a tool command; null for an id that is none.
std::unique_ptr<CToolBase> MakeAnnotTool(int id, CPDFBook *book, plat::Window *view);
// The tool id a tool command makes, 0 for an id that is none.
int AnnotToolOfCommand(int id);

}  // namespace tavro

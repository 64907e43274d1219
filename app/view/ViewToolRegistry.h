#pragma once
// Tools of other folders that the view's tool commands make: the program
// registers each by its command id at start (tests register theirs), and
// the view makes the registered tool current for a document the user may
// change.
#include <functional>
#include <memory>

class CPDFBook;
class CToolBase;

namespace plat {
class Window;
}

namespace tavro {

using ViewToolMaker = std::function<std::unique_ptr<CToolBase>(CPDFBook *book, plat::Window *view)>;

// A null maker removes the id.
void RegisterViewTool(int id, ViewToolMaker maker);
// Null when none is registered.
const ViewToolMaker *FindViewTool(int id);

}  // namespace tavro

#include "shell/ui/FrameBookView.h"

#include "shell/ui/BookView.h"

namespace tavro {

void FrameBookView::attachBook() { view_->documentOpened(); }
void FrameBookView::recalcLayout(int) { view_->viewport()->update(); }
void FrameBookView::focus() { view_->setFocus(); }

}  // namespace tavro

#pragma once
// A side pane as the frame sees it until the panes' own windows land: the
// dock widget is its window, events and commands reach nothing, the book is
// only kept; a theme change colours its body as the panes are coloured.
#include <QDockWidget>
#include <QPointer>

#include "panes/ui/CPaneBase.h"
#include "shell/FramePanes.h"

namespace tavro {

class FrameDockPane : public FramePane {
public:
    explicit FrameDockPane(QDockWidget *dock) : dock_(dock) {}
    bool hasWindow() const override { return dock_ != nullptr; }
    bool windowVisible() const override { return dock_ && dock_->isVisible(); }
    intptr_t sendEvent(uint32_t, intptr_t) override { return 0; }
    void postEvent(uint32_t, intptr_t) override {}
    void postCommand(int) override {}
    void setBook(CPDFBook *book) override { book_ = book; }
    void applyColorScheme() override {
        if (dock_) ApplyPaneColorSet(dock_->widget());
    }
    CPDFBook *book() const { return book_; }

private:
    QPointer<QDockWidget> dock_;
    CPDFBook *book_ = nullptr;
};

}  // namespace tavro

#include "annotations/layer/AnnotToolCommands.h"

#include <functional>

#include "commands/CommandIds.h"
#include "view/creators/CToolAnnotInk.h"
#include "view/creators/CToolAnnotSound.h"
#include "view/creators/FileCreators.h"
#include "view/creators/MarkupCreators.h"
#include "view/creators/NoteCreators.h"
#include "view/creators/ShapeCreators.h"

namespace tavro {

namespace {

using Maker = std::function<std::unique_ptr<CToolBase>(CPDFBook *, plat::Window *)>;

struct ToolCommand {
    int command;
    int tool;
    Maker make;
};

template <class Tool>
Maker Plain() {
    return [](CPDFBook *book, plat::Window *view) { return std::make_unique<Tool>(book, view); };
}

Maker Highlight(int tool, bool area) {
    return [tool, area](CPDFBook *book, plat::Window *view) {
        return std::make_unique<CToolAnnotHighlight>(book, view, unsigned(tool), area);
    };
}

Maker FreeText(int tool) {
    return [tool](CPDFBook *book, plat::Window *view) {
        return std::make_unique<CToolAnnotFreeText>(book, view, unsigned(tool));
    };
}

// A picture the user picks, with no subject of its own.
Maker ImageStamp() {
    return [](CPDFBook *book, plat::Window *view) {
        return std::make_unique<CToolAnnotStamp>(book, view, u"", false, u"", 0, 0, 0);
    };
}

const std::vector<ToolCommand> &ToolCommands() {
    static const std::vector<ToolCommand> table = {
        {kToolHighlight, kToolHighlight, Highlight(kToolHighlight, false)},
        {kCmdHighlightAlias, kToolHighlight, Highlight(kToolHighlight, false)},
        {kToolAreaHighlight, kToolAreaHighlight, Highlight(kToolAreaHighlight, true)},
        {kCmdAreaHighlightAlias, kToolAreaHighlight, Highlight(kToolAreaHighlight, true)},
        {kToolUnderline, kToolUnderline, Plain<CToolAnnotUnderline>()},
        {kCmdUnderlineAlias, kToolUnderline, Plain<CToolAnnotUnderline>()},
        {kToolStrikeOut, kToolStrikeOut, Plain<CToolAnnotStrikeOut>()},
        {kCmdStrikeOutAlias, kToolStrikeOut, Plain<CToolAnnotStrikeOut>()},
        {kToolStickyNote, kToolStickyNote, Plain<CToolAnnotStickyNote>()},
        {kCmdStickyNoteAlias, kToolStickyNote, Plain<CToolAnnotStickyNote>()},
        {kToolLine, kToolLine, Plain<CToolAnnotLine>()},
        {kToolInk, kToolInk, Plain<CToolAnnotInk>()},
        {kCmdInkAlias, kToolInk, Plain<CToolAnnotInk>()},
        {kToolRectangle, kToolRectangle, Plain<CToolAnnotRectangle>()},
        {kToolEllipse, kToolEllipse, Plain<CToolAnnotEllipse>()},
        {kToolTextBox, kToolTextBox, FreeText(kToolTextBox)},
        {kCmdTextBoxAlias, kToolTextBox, FreeText(kToolTextBox)},
        {kToolTypewriter, kToolTypewriter, FreeText(kToolTypewriter)},
        {kCmdTypewriterAlias, kToolTypewriter, FreeText(kToolTypewriter)},
        {kToolRedact, kToolRedact, Plain<CToolAnnotRedact>()},
        {kToolImage, kToolImage, ImageStamp()},
        {kCmdImageAlias, kToolImage, ImageStamp()},
        {kToolFileAttach, kToolFileAttach, Plain<CToolAnnotFileAttach>()},
        {kToolSound, kToolSound, Plain<CToolAnnotSound>()},
    };
    return table;
}

const ToolCommand *Find(int id) {
    for (const ToolCommand &row : ToolCommands())
        if (row.command == id) return &row;
    return nullptr;
}

}  // namespace

std::unique_ptr<CToolBase> MakeAnnotTool(int id, CPDFBook *book, plat::Window *view) {
    const ToolCommand *row = Find(id);
    return row ? row->make(book, view) : nullptr;
}

int AnnotToolOfCommand(int id) {
    const ToolCommand *row = Find(id);
    return row ? row->tool : 0;
}

}  // namespace tavro

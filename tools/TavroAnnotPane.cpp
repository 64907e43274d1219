#include "TavroAnnotPane.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TavroAnnotModels.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "panes/AnnotReplies.h"
#include "panes/AnnotTree.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"
#include "view/creators/PopupNoteEdits.h"

namespace tavro {

namespace {

// 0 for a name that is no mode.
int ModeOf(const char *text) {
    static const char *const names[] = {"page", "date", "author", "type"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(text, names[i]) == 0 || (text[0] == char('1' + i) && text[1] == 0)) return i + 1;
    return 0;
}

int PrintPaneTree(const char *path, int mode) {
    ModelBook b;
    if (!b.Open(path) || !b.Manager()) return 1;
    b.Manager()->LoadPageModels(0);
    AnnotTree tree;
    if (BuildAnnotTree(b.book.get(), mode, tree) < 0) {
        std::fprintf(stderr, "tavro-annot: %s has no annotation services\n", path);
        return 1;
    }
    const std::string text = DumpAnnotTree(tree);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

bool ReadIndex(const char *text, long high, long *out) {
    char *end = nullptr;
    errno = 0;
    *out = std::strtol(text, &end, 10);
    return end != text && *end == 0 && errno == 0 && *out >= 0 && *out <= high;
}

// The talk entry of the annotation at index on the page (an annotation's
// own entry or a reply's), and the model it belongs to; null when none.
CTalk *EntryAt(CPDFBook *book, long page, long index, CTavroAnnotation **model) {
    PageAnnotEditor *editor = BookAnnotEditor(book);
    CTavroAnnotManager *manager = BookAnnotManager(book);
    CTalkClient *talks = BookTalkClient(book);
    if (!editor || !manager || !talks) return nullptr;
    int number = 0;
    {
        AnnotPageSelection selection(*editor, int(page));
        if (selection.locked() && index < editor->GetAnnotCount()) number = editor->GetAnnotObjNum(int(index));
    }
    if (number <= 0) return nullptr;
    for (size_t i = 0; i < talks->TopTalkCount(); ++i)
        if (CTalk *found = talks->GetTopTalk(i)->FindByNumber(number)) {
            *model = manager->FindByTalk(found);
            if (*model && (*model)->page == page) return found;
        }
    return nullptr;
}

// "IN -o OUT --reply PAGE INDEX TEXT" and "--delete-reply PAGE INDEX".
int RunReplyCommand(int argc, char **argv) {
    const bool add = std::strcmp(argv[4], "--reply") == 0;
    ModelBook b;
    if (!b.Open(argv[1]) || !b.Manager()) return 1;
    b.Manager()->LoadPageModels(0);
    long page = 0, index = 0;
    if (!ReadIndex(argv[5], INT32_MAX, &page) || !ReadIndex(argv[6], INT32_MAX, &index)) return 2;
    CTavroAnnotation *model = nullptr;
    CTalk *entry = EntryAt(b.book.get(), page, index, &model);
    if (!entry) {
        std::fprintf(stderr, "tavro-annot: annotation %ld of page %ld has no talk entry\n", index, page);
        return 1;
    }
    if (add) {
        CTalk *reply = AddAnnotReply(b.book.get(), entry);
        if (!reply) {
            std::fprintf(stderr, "tavro-annot: cannot add a reply to annotation %ld of page %ld\n", index, page);
            return 1;
        }
        const std::u16string text = plat::Utf8ToUtf16(argv[7]);
        if (!text.empty()) ApplyPopupNoteEdit(b.book.get(), model, reply->talkId, reply->number, text, false);
    } else if (!entry->parent || !DeleteAnnotReply(b.book.get(), entry, {})) {
        std::fprintf(stderr, "tavro-annot: annotation %ld of page %ld is no reply\n", index, page);
        return 1;
    }
    if (!b.book->m_editing || b.book->m_editing->SaveUpdate(argv[3]) <= 0) {
        std::fprintf(stderr, "tavro-annot: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

}  // namespace

int RunAnnotPaneTool(int argc, char **argv) {
    if ((argc == 8 && std::strcmp(argv[2], "-o") == 0 && std::strcmp(argv[4], "--reply") == 0) ||
        (argc == 7 && std::strcmp(argv[2], "-o") == 0 && std::strcmp(argv[4], "--delete-reply") == 0))
        return RunReplyCommand(argc, argv);
    if (argc == 4 && std::strcmp(argv[2], "--pane-tree") == 0) {
        const int mode = ModeOf(argv[3]);
        if (mode == 0) {
            std::fprintf(stderr, "tavro-annot: %s is no mode (page, date, author or type)\n", argv[3]);
            return 2;
        }
        return PrintPaneTree(argv[1], mode);
    }
    return -1;
}

}  // namespace tavro

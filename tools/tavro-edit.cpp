// Developer tool: edits an open document through the document-update
// editor and saves the edits as an incremental update, into the file
// itself or into a copy (tavro-write rewrites whole files instead).
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PngFile.h"
#include "SaveFailure.h"
#include "TavroEditPages.h"
#include "TavroEditStamps.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/EngineStartup.h"
#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/PtrList.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OutlineTree.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/Encoders.h"
#include "writer/ReplacedFile.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/PageText.h"
#include "writer/fonts/RichFreeText.h"
#include "writer/update/AddDataStore.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/CustomDataDict.h"
#include "writer/update/EmbeddedFileTree.h"
#include "writer/update/OutlineEditor.h"
#include "writer/update/StreamEncoders.h"

namespace {

std::string lastMessage;

void RememberMessage(void *data, int category, int64_t position, const char *message) {
    lastMessage = message ? message : "";
    EngineErrorCallback(data, category, position, message);
}

int usage() {
    fprintf(stderr,
            "usage: tavro-edit IN [OUT] [--password PW] [--no-record] EDIT...\n"
            "edits: --info KEY=TEXT  --remove-thumbnails  --put-data FILE  --get-data OUT  --data-dir\n"
            "       --insert-pages SRC FIRST-LAST AFTER\n"
            "       --outline-add TITLE PAGE [--under PATH]  --outline-delete PATH  --outline-move PATH TO\n"
            "       --attach FILE [NAME]  --attachments  --extract INDEX OUT  --remove-attachment INDEX\n"
            "       --text PAGE X1,Y1,X2,Y2 TEXT [--font NAME] [--size PT] [--mode 0|1|2] [--flags N]\n"
            "              [--comb N] [--rotate R]\n"
            "       --merge-contents PAGE  --pen-image PAGE IMAGE.png X,Y [--opacity A]\n"
            "       --remove-pen-fields PAGE [NAME]  --rich-text PAGE X1,Y1,X2,Y2 XHTML\n"
            "       --rewrite [--view-only] [--clip-test] [--redact-images] (saved compacted)  --measure\n"
            "       --flatten [KIND;KIND...]  --remove-under-redactions  --burn-in (saved compacted)\n"
            "       --export-fdf OUT  --import-fdf FDF\n"
            "       --redact PAGE X0,Y0,X1,Y1[;...] [--fill R,G,B]  --apply-redactions\n"
            "       --remove-glyphs PAGE I,J,...  (these save compacted)\n"
            "       --place PAGE OBJ X0,Y0,X1,Y1  --blank-page AFTER\n"
            "       --export-pages FIRST-LAST[,...] OUT  --export-area PAGE X0,Y0,X1,Y1[;...] OUT [--margin M]\n"
            "       --header POS FORMAT  --footer POS FORMAT  (POS 0 left, 1 center, 2 right; %%d the page\n"
            "              number, a second %%d the page count) [--font PSNAME] [--size N] [--color R,G,B]\n"
            "              [--margins L,T,R,B] [--pages all|odd|even|A-B]\n"
            "       --remove-headers  --remove-footers  --list-stamps  --remove-watermarks [NUMBER]\n"
            "       --watermark-text TEXT  --watermark-image FILE  --watermark-page FILE PAGE\n"
            "              [--rotate D] [--opacity P] [--pos V,H] [--move X,Y] [--zoom Z] [--scope A-B]\n"
            "              [--odd|--even] (text: [--font PSNAME] [--size N] [--color R,G,B] [--align 0|1|2])\n"
            "outline paths count from 1 down the levels (2.1: the first kid of the second item); TO\n"
            "names the parent and the place in it before the move (1: the front of the top level)\n");
    return 2;
}

int fail(const std::string &what) {
    fprintf(stderr, "error: %s%s%s%s\n", what.c_str(), lastMessage.empty() ? "" : " (", lastMessage.c_str(),
            lastMessage.empty() ? "" : ")");
    return 1;
}

struct Edit {
    std::string name;
    std::string arg;
    std::vector<std::string> more;
    std::map<std::string, std::string> options;
};

// The options that follow a --text edit.
const std::set<std::string> kTextOptions = {"--font", "--size", "--mode", "--flags", "--comb", "--rotate"};

// TEXT in the box X1,Y1,X2,Y2 of page PAGE, through the editor's fonts.
bool WriteText(CDocUpdateEditor &editor, const Edit &e) {
    double box[4];
    if (sscanf(e.more[0].c_str(), "%lf,%lf,%lf,%lf", &box[0], &box[1], &box[2], &box[3]) != 4) return false;
    tavro::PageTextOptions options;
    auto option = [&e](const char *name) -> const std::string * {
        auto it = e.options.find(name);
        return it == e.options.end() ? nullptr : &it->second;
    };
    if (auto *v = option("--font")) options.font = *v;
    if (auto *v = option("--size")) options.size = atof(v->c_str());
    if (auto *v = option("--mode")) options.mode = atoi(v->c_str());
    if (auto *v = option("--flags")) options.flags = int(strtol(v->c_str(), nullptr, 0));
    if (auto *v = option("--comb")) options.comb = atoi(v->c_str());
    if (auto *v = option("--rotate")) options.rotation = atoi(v->c_str());
    return tavro::WritePageText(&editor, atoi(e.arg.c_str()), box, plat::Utf8ToUtf16(e.more[1]), options);
}

// IMAGE.png as a pen field with its lower-left corner at X,Y of page PAGE,
// one point a pixel, under a resource name the page does not use yet.
bool PlacePenImage(CDocUpdateEditor &editor, const Edit &e) {
    const int page = atoi(e.arg.c_str());
    double x = 0, y = 0;
    if (sscanf(e.more[1].c_str(), "%lf,%lf", &x, &y) != 2) return false;
    auto option = e.options.find("--opacity");
    const double opacity = option == e.options.end() ? 1 : atof(option->second.c_str());
    tavro::PngImage png;
    std::string error;
    if (!tavro::ReadPngRgb(e.more[0], &png, &error)) return false;
    std::unique_ptr<CEncoder> chain =
        editor.NewImageXObject(png.width, png.height, 24, imageEncodeFlate, nullptr, 0, 0);
    if (!chain) return false;
    if (chain->Put(png.pixels.data(), int(png.pixels.size())) != int(png.pixels.size())) {
        AbortStreamEncoder(std::move(chain));
        return false;
    }
    Stream *stream = editor.CloseStreamEncoder(std::move(chain));
    if (!stream) return false;
    XPDObj *image = editor.GetWriter()->NewObject();
    PDFValue v;
    image->SetValue(*v.initStream(stream));
    const int32_t form = editor.NewPenFieldForm(image->srcNum, opacity);
    if (!form) return false;
    std::string name;
    for (int i = 1; name.empty() || editor.GetPageXObject(page, name.c_str()); ++i)
        name = "PenField" + std::to_string(i);
    PDFValue entries, ref;
    entries.initDict(editor.xref());
    editor.xref()->makeRef(form, -1, &ref);
    entries.getDict()->set(name.c_str(), ref);
    if (!editor.SetPageResources(page, "XObject", entries)) return false;
    char place[128];
    snprintf(place, sizeof place, "q 1 0 0 1 %.4f %.4f cm /%s Do Q", x, y, name.c_str());
    return editor.AppendPageContent(page, nullptr, place, CDocUpdateEditor::kPenFieldTag, false) != nullptr;
}

// The pen fields of page PAGE, or the one named NAME, out of its
// resources and content.
bool RemovePenFields(CDocUpdateEditor &editor, const Edit &e) {
    CPageEditSession session(&editor);
    return session.RemovePenFields(atoi(e.arg.c_str()), e.more.empty() ? nullptr : e.more[0].c_str(), 0) == 1;
}

// Pages FIRST..LAST of SRC after page AFTER (0: before the first).
bool InsertPages(CDocUpdateEditor &editor, const Edit &e) {
    const std::string &range = e.more[0];
    const size_t dash = range.find('-');
    const int first = atoi(range.c_str());
    const int last = dash == std::string::npos ? first : atoi(range.c_str() + dash + 1);
    const std::vector<int> ranges = {first, last};
    CPageEditSession session(&editor);
    return session.InsertPagesFromFile(atoi(e.more[1].c_str()), e.arg.c_str(), &ranges) == 1;
}

// The number of arguments an edit takes, -1 for an unknown one.
int ArgumentCount(const std::string &name) {
    struct Known {
        const char *name;
        int args;
    };
    static const Known kEdits[] = {{"--info", 1},
                                   {"--put-data", 1},
                                   {"--get-data", 1},
                                   {"--insert-pages", 3},
                                   {"--remove-thumbnails", 0},
                                   {"--data-dir", 0},
                                   {"--outline-add", 2},
                                   {"--outline-delete", 1},
                                   {"--outline-move", 2},
                                   {"--attach", 1},
                                   {"--attachments", 0},
                                   {"--extract", 2},
                                   {"--remove-attachment", 1},
                                   {"--text", 3},
                                   {"--merge-contents", 1},
                                   {"--pen-image", 3},
                                   {"--remove-pen-fields", 1},
                                   {"--rich-text", 3}};
    for (const Known &k : kEdits)
        if (name == k.name) return k.args;
    return -1;
}

// "2.1" as 1-based indices; empty for a malformed path.
std::vector<int> ParsePath(const std::string &path) {
    std::vector<int> indices;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t dot = std::min(path.find('.', at), path.size());
        const std::string part = path.substr(at, dot - at);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 6) return {};
        indices.push_back(atoi(part.c_str()));
        at = dot + 1;
    }
    return indices;
}

// The item a path names, or null.
OutlineEntry *FindItem(OutlineTree *tree, const std::vector<int> &path) {
    PtrList *list = tree ? tree->getItems() : nullptr;
    OutlineEntry *entry = nullptr;
    for (int index : path) {
        if (!list || index < 1 || index > list->getLength()) return nullptr;
        entry = static_cast<OutlineEntry *>(list->get(index - 1));
        entry->openKids();
        list = entry->getKids();
    }
    return entry;
}

bool OutlineEdit(COutlineEditor &outline, const Edit &e) {
    OutlineTree *tree = outline.GetTree();
    if (e.name == "--outline-add") {
        OutlineEntry *parent = nullptr;
        if (!e.more[1].empty() && !(parent = FindItem(tree, ParsePath(e.more[1])))) return false;
        const std::u16string title = plat::Utf8ToUtf16(e.arg);
        return outline.AddItem(parent, INT32_MAX, title.c_str(), atoi(e.more[0].c_str())) != nullptr;
    }
    OutlineEntry *entry = FindItem(tree, ParsePath(e.arg));
    if (!entry) return false;
    if (e.name == "--outline-delete") return outline.DeleteItem(entry, true) == 1;
    std::vector<int> to = ParsePath(e.more[0]);
    if (to.empty()) return false;
    const int position = to.back() - 1;
    to.pop_back();
    OutlineEntry *parent = to.empty() ? nullptr : FindItem(tree, to);
    if (!to.empty() && !parent) return false;
    return outline.MoveItem(entry, parent, position) == 1;
}

// UTF-8 text as a PDF text string.
tavro::DynStringPtr TextString(const std::string &utf8) {
    const std::u16string wide = plat::Utf8ToUtf16(utf8);
    return tavro::DynStringPtr(MakePDFTextString(wide.c_str(), nullptr));
}

int64_t FileLength(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 ? int64_t(st.st_size) : -1;
}

bool ReadWholeFile(const std::string &path, std::string *out) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) out->append(block, n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// A file's blocks read into an embedded file stream (the file name is the
// path's last part).
bool AttachFile(CEmbeddedFileTree &files, const Edit &e) {
    std::string data;
    if (!ReadWholeFile(e.arg, &data)) return false;
    const size_t slash = e.arg.rfind('/');
    const std::string fileName = slash == std::string::npos ? e.arg : e.arg.substr(slash + 1);
    std::unique_ptr<CEncoder> chain = files.NewEmbeddedFileStream(int64_t(data.size()), nullptr, nullptr);
    if (!chain) return false;
    if (!data.empty() && chain->Put(reinterpret_cast<const uint8_t *>(data.data()), int(data.size())) == 0) {
        AbortStreamEncoder(std::move(chain));
        return false;
    }
    const std::u16string wideName = plat::Utf8ToUtf16(e.more.empty() ? fileName : e.more[0]);
    const std::u16string wideFile = plat::Utf8ToUtf16(fileName);
    return files.AddStream(wideName.c_str(), nullptr, wideFile.c_str(), std::move(chain)) != 0;
}

std::string Utf8(DynString *text) {
    if (!text) return "";
    char16_t *wide = TextStringToWideTake(text);
    std::string s = plat::Utf16ToUtf8(wide);
    free(wide);
    return s;
}

bool ExtractAttachment(CEmbeddedFileTree &files, const Edit &e) {
    tavro::ScopedValue stream;
    if (!files.GetFileStream(atoi(e.arg.c_str()), &stream)) return false;
    tavro::ReplacedFile file;
    FILE *f = file.Open(e.more[0].c_str());
    Stream *s = stream->getStream();
    s->rewind();
    char block[65536];
    bool ok = f != nullptr;
    for (int n; ok && (n = s->readBlock(block, sizeof block)) > 0;) ok = fwrite(block, 1, size_t(n), f) == size_t(n);
    s->close();
    return ok && file.Commit();
}

}  // namespace

int Run(int argc, char **argv);

int main(int argc, char **argv) {
    // The installed fonts and CMaps, for written text and rewritten pages.
    tavro::EngineGlobalsScope engine;
    return Run(argc, argv);
}

int Run(int argc, char **argv) {
    SetEngineErrorCallback(RememberMessage, nullptr);
    const char *in = nullptr;
    const char *out = nullptr;
    const char *password = nullptr;
    bool record = true;
    std::vector<Edit> edits;
    tavro::PageEditOptions pageEdits;
    tavro::StampEditOptions stampEdits;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const int args = ArgumentCount(a);
        std::string stampError;
        if (tavro::ParseStampEditOption(argc, argv, &i, &stampEdits, &stampError)) {
            if (!stampError.empty()) return fail(stampError);
            continue;
        }
        stampEdits.open = false;
        if (tavro::ParsePageEditOption(argc, argv, &i, &pageEdits)) {
            continue;
        } else if (a == "--password" && i + 1 < argc) {
            password = argv[++i];
        } else if (a == "--no-record") {
            record = false;
        } else if (kTextOptions.count(a)) {
            if (edits.empty() || edits.back().name != "--text" || i + 1 >= argc) return usage();
            edits.back().options[a] = argv[++i];
        } else if (a == "--opacity") {
            if (edits.empty() || edits.back().name != "--pen-image" || i + 1 >= argc) return usage();
            edits.back().options[a] = argv[++i];
        } else if (a == "--under") {
            if (edits.empty() || edits.back().name != "--outline-add" || i + 1 >= argc) return usage();
            edits.back().more[1] = argv[++i];
        } else if (args >= 0) {
            if (i + args >= argc) return usage();
            Edit edit{a, args > 0 ? argv[i + 1] : "", {}, {}};
            for (int k = 2; k <= args; ++k) edit.more.push_back(argv[i + k]);
            if (a == "--outline-add") edit.more.push_back("");  // --under
            i += args;
            // The optional NAME of --attach and --remove-pen-fields.
            if ((a == "--attach" || a == "--remove-pen-fields") && i + 1 < argc && argv[i + 1][0] != '-')
                edit.more.push_back(argv[++i]);
            edits.push_back(edit);
        } else if (a.size() > 1 && a[0] == '-') {
            return usage();
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return usage();
        }
    }
    if (!in) return usage();
    // Comb cells are laid out on one line only: without that flag the
    // count would be ignored.
    for (const Edit &e : edits) {
        const auto flags = e.options.find("--flags");
        const int given = flags == e.options.end() ? 0 : int(strtol(flags->second.c_str(), nullptr, 0));
        if (e.name == "--text" && e.options.count("--comb") && !(given & CFontManager::TextSingleLine))
            return fail("--comb lays the text out in cells of one line and needs --flags 32");
    }
    const int64_t length = FileLength(in);
    if (length < 0 || length >= tavro::kMaxFileOffset) return fail("cannot read the document");

    const tavro::DynStringPtr pw = password ? tavro::MakeDynString(password) : nullptr;
    auto *doc = new EngineDocument(DynString::fromCStr(in), pw.get(), pw.get(), nullptr);
    XTavroIncrementalWriter writer{length};
    if (writer.AttachDocument(doc) != xwOk || !doc->isOk()) return fail("cannot open the document");
    CDocUpdateEditor editor(nullptr);
    editor.AttachWriter(&writer, doc->getXRef()->isEncrypted() ? 1 : 0);

    CEmbeddedFileTree files;
    files.document = doc;
    files.editor = &editor;
    files.writer = &writer;
    COutlineEditor outline;
    outline.SetDocument(doc, &editor, doc->getOutline());
    // Fonts are completed once, before the save.
    CFontManager *fonts = editor.GetFontManager();
    if (fonts) fonts->SetDeferFinishing(true);
    bool infoChanged = false;
    for (const Edit &e : edits) {
        if (e.name == "--attach") {
            if (!AttachFile(files, e)) return fail("cannot attach " + e.arg);
            continue;
        }
        if (e.name == "--attachments") {
            for (int i = 0; i < files.GetCount(); ++i)
                printf("%d\t%s\t%s\t%lld\n", i, Utf8(files.GetName(i)).c_str(), Utf8(files.GetFileName(i)).c_str(),
                       static_cast<long long>(files.GetSize(i)));
            continue;
        }
        if (e.name == "--extract") {
            if (!ExtractAttachment(files, e)) return fail("cannot extract attachment " + e.arg);
            continue;
        }
        if (e.name == "--remove-attachment") {
            if (!files.Remove(atoi(e.arg.c_str()))) return fail("no attachment " + e.arg);
            continue;
        }
        if (e.name.rfind("--outline-", 0) == 0) {
            if (!OutlineEdit(outline, e)) return fail("cannot change the outline at " + e.arg);
            continue;
        }
        if (e.name == "--info") {
            const size_t eq = e.arg.find('=');
            if (eq == std::string::npos || eq == 0) return usage();
            const int ok = editor.SetInfoEntry(e.arg.substr(0, eq).c_str(), TextString(e.arg.substr(eq + 1)).get());
            if (!ok) return fail("cannot set the Info entry");
            infoChanged = true;
        } else if (e.name == "--remove-thumbnails") {
            printf("%d thumbnails removed\n", editor.RemoveThumbnails());
        } else if (e.name == "--put-data") {
            std::string data;
            if (!ReadWholeFile(e.arg, &data)) return fail("cannot read " + e.arg);
            CAddDataStore store(doc, &editor, &writer);
            std::unique_ptr<CEncoder> chain = store.BeginWrite();
            if (!chain) return fail("cannot write the private data");
            chain->Put(reinterpret_cast<const uint8_t *>(data.data()), int(data.size()));
            if (!store.FinishWrite(std::move(chain))) return fail("cannot write the private data");
        } else if (e.name == "--get-data") {
            CAddDataStore store(doc, &editor, &writer);
            std::unique_ptr<CachedBlockStream> data = store.OpenRead();
            if (!data) return fail("the document holds no readable private data");
            tavro::ReplacedFile file;
            FILE *f = file.Open(e.arg.c_str());
            char block[65536];
            bool ok = f != nullptr;
            for (int n; ok && (n = data->readBlock(block, sizeof block)) > 0;)
                ok = fwrite(block, 1, size_t(n), f) == size_t(n);
            if (!ok || !file.Commit()) return fail("cannot write " + e.arg);
        } else if (e.name == "--text") {
            if (!WriteText(editor, e)) return fail("cannot write the text on page " + e.arg);
        } else if (e.name == "--merge-contents") {
            if (!editor.WrapPageContents(atoi(e.arg.c_str()), nullptr, nullptr, nullptr, true))
                return fail("cannot merge the contents of page " + e.arg);
        } else if (e.name == "--rich-text") {
            double rect[4];
            if (sscanf(e.more[0].c_str(), "%lf,%lf,%lf,%lf", &rect[0], &rect[1], &rect[2], &rect[3]) != 4 ||
                !tavro::AddRichFreeText(&editor, atoi(e.arg.c_str()), rect, e.more[1]))
                return fail("cannot write the rich text on page " + e.arg);
        } else if (e.name == "--pen-image") {
            if (!PlacePenImage(editor, e)) return fail("cannot place " + e.more[0] + " on page " + e.arg);
        } else if (e.name == "--remove-pen-fields") {
            if (!RemovePenFields(editor, e)) return fail("no pen field to remove on page " + e.arg);
        } else if (e.name == "--insert-pages") {
            if (!InsertPages(editor, e)) return fail("cannot insert the pages of " + e.arg);
        } else if (e.name == "--data-dir") {
            CCustomDataDict dict;
            if (!dict.Load(in)) return fail("cannot read the document");
            printf("startxref %d, %d blocks, %d bytes\n", dict.getStartXRef(), dict.Count(), dict.getTotalLength());
            dict.ForEach([](const std::u16string &key, const CCustomData &block) {
                printf("%s %d %d\n", plat::Utf16ToUtf8(key).c_str(), block.offset, block.length);
            });
        }
    }
    if (fonts) {
        fonts->FinishFonts();
        fonts->SetDeferFinishing(false);
    }
    std::string stampError;
    if (!tavro::RunStampEdits(editor, stampEdits, &stampError)) return fail(stampError);
    if (infoChanged) {
        const tavro::DynStringPtr packet(doc->getCatalog()->readMetadata());
        const int ok = editor.UpdateXmpMetadata(packet.get());
        if (!ok) return fail("cannot write the XMP packet");
    }
    std::string pageError;
    if (!tavro::RunPageEdits(editor, pageEdits, &pageError)) return fail(pageError);
    const std::string target = out ? out : in;
    const bool existed = access(target.c_str(), F_OK) == 0;
    LastSystemErrorCode.store(0);
    const auto failSave = [&] {
        fprintf(stderr, "error: %s\n",
                tavro::SaveFailureText("cannot save the document", target, existed, lastMessage).c_str());
        return 1;
    };
    if (tavro::NeedsCompactedSave(pageEdits)) {
        const bool compacted = tavro::SaveCompacted(editor, target.c_str());
        outline.Reset();
        editor.DetachWriter();
        return compacted ? 0 : failSave();
    }
    if (tavro::OnlyReads(pageEdits) && edits.empty() && tavro::OnlyListsStamps(stampEdits)) {
        editor.DetachWriter();
        return 0;
    }
    const int saved = editor.Save(out, record);
    outline.Reset();
    editor.DetachWriter();
    if (!saved) return failSave();
    return 0;
}

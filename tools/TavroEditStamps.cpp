#include "TavroEditStamps.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "annotations/stamps/ImageFileObject.h"
#include "base/Utf16.h"
#include "document/EngineDocument.h"
#include "editormodule/stamps/DocumentStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/WatermarkData.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {
namespace {

using stamps::CHeaderFooterData;
using stamps::CWatermarkData;

struct Known {
    const char *name;
    int args;
    bool optionalArg;  // one more argument when it does not start with '-'
};
constexpr Known kStampEdits[] = {
    {"--header", 2, false},         {"--footer", 2, false},           {"--remove-headers", 0, false},
    {"--remove-footers", 0, false}, {"--watermark-text", 1, false},   {"--watermark-image", 1, false},
    {"--watermark-page", 2, false}, {"--remove-watermarks", 0, true}, {"--list-stamps", 0, false},
};
// Options taking a value, and flags.
const std::set<std::string> kHeaderOptions = {"--font", "--size", "--color", "--margins", "--pages"};
const std::set<std::string> kWatermarkOptions = {"--font", "--size", "--color", "--rotate", "--opacity",
                                                 "--pos",  "--move", "--zoom",  "--scope",  "--align"};
const std::set<std::string> kWatermarkFlags = {"--odd", "--even"};
// Font sizes, margins and moves a command line may ask for, in points:
// far beyond any page.
constexpr long kMaxPoints = 100000;
constexpr int kDefaultWatermarkSize = 48;

const Known *FindEdit(const std::string &name) {
    for (const Known &k : kStampEdits)
        if (name == k.name) return &k;
    return nullptr;
}

bool IsWatermarkEdit(const std::string &name) { return name.rfind("--watermark-", 0) == 0; }

// Integers separated by commas, each within limit; false for anything
// else or another count.
bool ParseInts(const std::string &text, size_t count, long limit, std::vector<int> *out) {
    const char *p = text.c_str();
    out->clear();
    while (*p && out->size() < count) {
        char *end = nullptr;
        const long v = strtol(p, &end, 10);
        if (end == p || v < -limit || v > limit) return false;
        out->push_back(int(v));
        p = end;
        if (*p == ',') ++p;
    }
    return !*p && out->size() == count;
}

bool ParseInt(const std::string &text, long low, long high, int *out) {
    char *end = nullptr;
    const long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < low || v > high) return false;
    *out = int(v);
    return true;
}

// "A-B" or "A" as a page range.
bool ParseRange(const std::string &text, int *first, int *last) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return ParseInt(text, 1, INT32_MAX, first) && (*last = *first, true);
    return ParseInt(text.substr(0, dash), 1, INT32_MAX, first) && ParseInt(text.substr(dash + 1), 1, INT32_MAX, last) &&
           *first <= *last;
}

const std::string *Option(const StampEdit &e, const char *name) {
    auto it = e.options.find(name);
    return it == e.options.end() ? nullptr : &it->second;
}

// The options shared by header and text watermark: font, size, colour.
bool ReadTextOptions(const StampEdit &e, std::optional<std::string> *font, int *size, uint32_t *color,
                     std::string *error) {
    if (auto *v = Option(e, "--font")) *font = *v;
    if (auto *v = Option(e, "--size"); v && !ParseInt(*v, 1, kMaxPoints, size))
        return *error = "--size takes a whole number of points", false;
    std::vector<int> rgb;
    if (auto *v = Option(e, "--color")) {
        if (!ParseInts(*v, 3, 255, &rgb) || rgb[0] < 0 || rgb[1] < 0 || rgb[2] < 0)
            return *error = "--color takes R,G,B from 0 to 255", false;
        *color = stamps::RgbColor(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]));
    }
    return true;
}

bool HeaderItem(const StampEdit &e, EngineDocument *doc, CHeaderFooterData *item, std::string *error) {
    static const char *const kPlaces[] = {"left", "center", "right"};
    int place = -1;
    for (int i = 0; i < 3; ++i)
        if (e.args[0] == kPlaces[i] || e.args[0] == std::to_string(i)) place = i;
    if (e.args[0] == "centre") place = 1;
    if (place < 0) return *error = e.name + " takes POS 0, 1 or 2 (left, center, right)", false;
    const bool header = e.name == "--header";
    item->version = u"1.0";
    item->position = header ? place : place + 3;
    item->name = u"H" + plat::Utf8ToUtf16(std::to_string(item->position));
    item->mctag = plat::Utf8ToUtf16(header ? stamps::kHeaderTag : stamps::kFooterTag);
    item->format = plat::Utf8ToUtf16(e.args[1]);
    if (!ReadTextOptions(e, &item->postScriptName, &item->size, &item->color, error)) return false;
    if (item->postScriptName) item->fontname = plat::Utf8ToUtf16(*item->postScriptName);
    std::vector<int> margins;
    if (auto *v = Option(e, "--margins")) {
        if (!ParseInts(*v, 4, kMaxPoints, &margins)) return *error = "--margins takes L,T,R,B in points", false;
        item->left = margins[0], item->top = margins[1], item->right = margins[2], item->bottom = margins[3];
    }
    if (auto *v = Option(e, "--pages")) {
        if (*v == "all") {
            item->pageSubset = stamps::kEveryPage;
        } else if (*v == "odd") {
            item->pageSubset = stamps::kOddPages;
        } else if (*v == "even") {
            item->pageSubset = stamps::kEvenPages;
        } else if (ParseRange(*v, &item->start, &item->end)) {
            item->pageSubset = stamps::kPageRange;
        } else {
            return *error = "--pages takes all, odd, even or A-B", false;
        }
    }
    (void)doc;
    return true;
}

// The watermark's settings from the edit's options; the placement's
// numbers follow from them.
bool WatermarkSettings(const StampEdit &e, int pageCount, CWatermarkData *w, stamps::WatermarkPlacement *p,
                       std::string *error) {
    w->guid = plat::Utf8ToUtf16("tavro-edit");
    w->fontSize = kDefaultWatermarkSize;
    w->scopeEndPage = pageCount;
    if (e.name == "--watermark-text") {
        w->type = stamps::kTextWatermark;
        w->text = plat::Utf8ToUtf16(e.args[0]);
        if (!ReadTextOptions(e, &w->postScriptName, &w->fontSize, &w->color, error)) return false;
        if (w->postScriptName) w->font = plat::Utf8ToUtf16(*w->postScriptName);
        if (auto *v = Option(e, "--align"); v && !ParseInt(*v, 0, 2, &w->textAlign))
            return *error = "--align takes 0, 1 or 2", false;
    } else {
        w->type = stamps::kFileWatermark;
        w->file = plat::Utf8ToUtf16(e.args[0]);
        w->fileType = e.name == "--watermark-page" ? stamps::kPdfFile : stamps::kImageFile;
        if (w->fileType == stamps::kPdfFile && !ParseInt(e.args[1], 1, INT32_MAX, &w->page))
            return *error = "--watermark-page takes FILE PAGE", false;
    }
    std::vector<int> pair;
    if (auto *v = Option(e, "--rotate"); v && !ParseInt(*v, -360, 360, &w->rotate))
        return *error = "--rotate takes degrees from -360 to 360", false;
    if (auto *v = Option(e, "--opacity"); v && !ParseInt(*v, 0, 100, &w->alpha))
        return *error = "--opacity takes a percentage from 0 to 100", false;
    if (auto *v = Option(e, "--zoom"); v && !ParseInt(*v, 1, 10000, &w->zoom))
        return *error = "--zoom takes a percentage from 1 to 10000", false;
    if (auto *v = Option(e, "--pos")) {
        if (!ParseInts(*v, 2, 2, &pair) || pair[0] < 0 || pair[1] < 0)
            return *error = "--pos takes V,H each 0, 1 or 2", false;
        w->vPos = pair[0], w->hPos = pair[1];
    }
    if (auto *v = Option(e, "--move")) {
        if (!ParseInts(*v, 2, kMaxPoints, &pair)) return *error = "--move takes X,Y in points", false;
        w->posX = pair[0], w->posY = pair[1];
    }
    if (auto *v = Option(e, "--scope")) {
        if (!ParseRange(*v, &w->scopeStartPage, &w->scopeEndPage)) return *error = "--scope takes A-B", false;
        w->scopeType = 1;
    }
    if (e.options.count("--odd")) w->scopeSubType = 1;
    if (e.options.count("--even")) w->scopeSubType = 2;
    p->firstPage = w->scopeType == 1 ? w->scopeStartPage : 1;
    p->lastPage = w->scopeType == 1 ? w->scopeEndPage : pageCount;
    p->subset = w->scopeSubType;
    p->position = w->vPos * 10 + w->hPos;
    p->rotation = w->rotate;
    p->opacity = w->alpha;
    p->moveX = w->posX;
    p->moveY = w->posY;
    p->settings = w->ToXml();
    return true;
}

// The image or PDF page of a file watermark as a new object, and its box:
// the natural size (an image one point a pixel) times the zoom, which the
// rotation does not enlarge. 0 with *error set when the file gives none.
int32_t FileSource(CDocUpdateEditor &editor, const CWatermarkData &w, stamps::WatermarkPlacement *p,
                   std::string *error) {
    const std::string path = plat::Utf16ToUtf8(w.file);
    int32_t source;
    if (w.fileType == stamps::kPdfFile) {
        double rect[4];
        int rotate = 0;
        // A page the file lacks is refused rather than clamped to its last.
        std::unique_ptr<EngineDocument> other(editor.OpenOtherDocument(path.c_str(), false));
        source = other && other->isOk() && w.page <= other->getPageCount()
                     ? editor.ImportPageAsForm(other.get(), w.page, rect, &rotate)
                     : 0;
        if (!source) return *error = "cannot take page " + std::to_string(w.page) + " of " + path, 0;
    } else {
        source = WriteImageFileObject(&editor, editor.GetWriter(), path.c_str());
        if (!source) return *error = "cannot read the image " + path, 0;
    }
    double width = 0, height = 0;
    editor.GetXObjectSize(source, &width, &height);
    p->width = width * w.zoom / 100.0;
    p->height = height * w.zoom / 100.0;
    return source;
}

void ListStamps(CPageEditSession &session) {
    for (const auto &[name, xml] : stamps::ReadHeaderFooterRecords(session))
        printf("header-footer %s %s\n", name.c_str(), xml.c_str());
    std::map<int32_t, std::string> watermarks;
    stamps::ReadWatermarks(session, &watermarks);
    for (const auto &[number, settings] : watermarks) printf("watermark %d %s\n", number, settings.c_str());
}

}  // namespace

bool ParseStampEditOption(int argc, char **argv, int *i, StampEditOptions *o, std::string *error) {
    const std::string a = argv[*i];
    if (const Known *k = FindEdit(a)) {
        if (*i + k->args >= argc) return *error = a + " needs " + std::to_string(k->args) + " arguments", true;
        StampEdit edit{a, {}, {}};
        for (int n = 1; n <= k->args; ++n) edit.args.push_back(argv[*i + n]);
        *i += k->args;
        if (k->optionalArg && *i + 1 < argc && argv[*i + 1][0] != '-') edit.args.push_back(argv[++*i]);
        o->edits.push_back(edit);
        o->open = true;
        return true;
    }
    if (!o->open || o->edits.empty()) return false;
    StampEdit &last = o->edits.back();
    const bool header = last.name == "--header" || last.name == "--footer";
    const bool watermark = IsWatermarkEdit(last.name);
    if (watermark && kWatermarkFlags.count(a)) {
        last.options[a] = "";
        return true;
    }
    if ((header && kHeaderOptions.count(a)) || (watermark && kWatermarkOptions.count(a))) {
        if (*i + 1 >= argc) return *error = a + " needs a value", true;
        last.options[a] = argv[++*i];
        return true;
    }
    return false;
}

bool OnlyListsStamps(const StampEditOptions &options) {
    for (const StampEdit &e : options.edits)
        if (e.name != "--list-stamps") return false;
    return true;
}

bool RunStampEdits(CDocUpdateEditor &editor, const StampEditOptions &options, std::string *error) {
    CPageEditSession session(&editor);
    EngineDocument *doc = editor.GetDocument();
    const int pages = doc ? doc->getPageCount() : 0;
    for (const StampEdit &e : options.edits) {
        if (e.name == "--list-stamps") {
            ListStamps(session);
        } else if (e.name == "--header" || e.name == "--footer") {
            CHeaderFooterData item;
            if (!HeaderItem(e, doc, &item, error)) return false;
            const int stamped = stamps::InsertHeaderFooter(session, item, 1, pages);
            if (stamped == 0) return *error = "no page took the " + e.name.substr(2) + " text", false;
            printf("%s stamped on %d pages\n", e.name.substr(2).c_str(), stamped);
        } else if (e.name == "--remove-headers" || e.name == "--remove-footers") {
            const char *tag = e.name == "--remove-headers" ? stamps::kHeaderTag : stamps::kFooterTag;
            printf("%d placements removed\n", stamps::RemoveHeaderFooter(session, tag));
        } else if (e.name == "--remove-watermarks") {
            int number = 0;
            if (e.args.size() == 1 && !ParseInt(e.args[0], 1, INT32_MAX, &number))
                return *error = "--remove-watermarks takes a watermark's object number", false;
            const int removed = stamps::RemoveWatermark(session, number);
            if (number > 0 && removed == 0) return *error = "no watermark " + e.args[0] + " to remove", false;
            printf("%d placements removed\n", removed);
        } else if (IsWatermarkEdit(e.name)) {
            CWatermarkData w;
            stamps::WatermarkPlacement placement;
            if (!WatermarkSettings(e, pages, &w, &placement, error)) return false;
            int32_t source = 0;
            if (w.type == stamps::kTextWatermark) {
                // LF separates the lines of the stored form.
                std::u16string text = w.text;
                for (size_t at; (at = text.find(u"\r\n")) != std::u16string::npos;) text.erase(at, 1);
                const char *ps = w.postScriptName ? w.postScriptName->c_str() : nullptr;
                source = stamps::CreateTextXObject(session, text, stamps::RedOf(w.color), stamps::GreenOf(w.color),
                                                   stamps::BlueOf(w.color), ps, w.textAlign, 100, 100, w.fontSize);
                if (!source) return *error = "cannot lay out the watermark text", false;
            } else if (!(source = FileSource(editor, w, &placement, error))) {
                return false;
            }
            const int32_t form = stamps::InsertWatermark(session, source, placement);
            if (!form) {
                // A file's object nothing draws goes again.
                if (w.type == stamps::kFileWatermark) session.DeleteImageXObject(source);
                return *error = "no page took the watermark", false;
            }
            printf("watermark %d\n", form);
        }
    }
    return true;
}

}  // namespace tavro

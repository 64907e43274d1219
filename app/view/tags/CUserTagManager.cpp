#include "view/tags/CUserTagManager.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/Utf16.h"
#include "core/ReplacedFile.h"
#include "view/tags/CDocTagStore.h"
#include "view/tags/SystemCodePage.h"

namespace {

// The longest line a ".bmk" reader takes.
constexpr int kMaxLineBytes = 1000;
// Centres are stored in thousandths.
constexpr double kCentreScale = 1000.0;
constexpr double kComponentScale = 255.0;

uint8_t Red(uint32_t c) { return uint8_t(c & 0xFF); }
uint8_t Green(uint32_t c) { return uint8_t((c >> 8) & 0xFF); }
uint8_t Blue(uint32_t c) { return uint8_t((c >> 16) & 0xFF); }
uint32_t Rgb(int r, int g, int b) { return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16; }

// Closes a stdio stream.
struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using FileHolder = std::unique_ptr<FILE, FileCloser>;

// A centre in thousandths, truncated; the files hold 32-bit numbers, so a
// centre read from a damaged block is clamped into them (NaN: 0).
long Thousandths(float centre) {
    const double v = std::trunc(double(centre) * kCentreScale);
    if (std::isnan(v)) return 0;
    return long(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

std::string TrimLineEnd(std::string s) {
    while (!s.empty() && strchr("\r\n\t ", s.back())) s.pop_back();
    return s;
}

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// The eight numeric lines of a tag, each by its key: the field's number
// (0 to 7), or -1 for a line of none of them.
constexpr int kFieldCount = 8;
int ScanField(const std::string &line, CPageViewInfo &tag, uint32_t &color) {
    const char *l = line.c_str();
    long cx = 0, cy = 0;
    int r = 0, g = 0, b = 0;
    if (sscanf(l, "WindowSize=%dx%d", &tag.width, &tag.height) == 2) return 0;
    if (sscanf(l, "ScrollPos=%d,%d", &tag.scrollX, &tag.scrollY) == 2) return 1;
    if (sscanf(l, "CenterPos=%ld,%ld", &cx, &cy) == 2) {
        tag.pointX = float(double(cx) / kCentreScale);
        tag.pointY = float(double(cy) / kCentreScale);
        return 2;
    }
    if (sscanf(l, "Zoom=%d %d", &tag.zoom, &tag.fitMode) == 2) return 3;
    if (sscanf(l, "Rotate=%d", &tag.rotation) == 1) return 4;
    if (sscanf(l, "Page=%d", &tag.page) == 1) return 5;
    if (sscanf(l, "ViewMode=%d", &tag.viewMode) == 1) return 6;
    if (sscanf(l, "TagColor=%d,%d,%d", &r, &g, &b) == 3) {
        color = Rgb(r, g, b);
        return 7;
    }
    return -1;
}

// A field line's key, to tell when the next entry has begun.
int FieldOf(const std::string &line) {
    static const char *const keys[kFieldCount] = {
        "WindowSize=", "ScrollPos=", "CenterPos=", "Zoom=", "Rotate=", "Page=", "ViewMode=", "TagColor="};
    for (int i = 0; i < kFieldCount; ++i)
        if (StartsWith(line, keys[i])) return i;
    return -1;
}

// Reads the little-endian fields of a "ColoredBookmark" block; every read
// is checked against the bytes left.
class ArchiveReader {
public:
    explicit ArchiveReader(const std::string &bytesA) : bytes(bytesA) {}
    bool Int(int32_t &out) {
        uint32_t v = 0;
        if (!Bytes(&v, 4)) return false;
        out = int32_t(v);
        return true;
    }
    bool Float(float &out) { return Bytes(&out, 4); }
    // A class-library archive string: a byte length, 0xFF then a 16-bit
    // one, 0xFFFF then a 32-bit one; the 16-bit mark 0xFFFE announces
    // UTF-16 characters.
    bool String(std::u16string &out) {
        bool wide = false;
        uint32_t length = 0;
        uint8_t b = 0;
        if (!Bytes(&b, 1)) return false;
        length = b;
        if (b == 0xFF) {
            uint16_t w = 0;
            if (!Bytes(&w, 2)) return false;
            if (w == 0xFFFE) {
                wide = true;
                if (!Bytes(&b, 1)) return false;
                length = b;
                if (b == 0xFF) {
                    if (!Bytes(&w, 2)) return false;
                    length = w;
                }
            } else {
                length = w;
            }
            if (length == 0xFFFF && !Bytes(&length, 4)) return false;
        }
        const size_t size = size_t(length) * (wide ? 2 : 1);
        // A length past the end of the block is damage, not a title.
        if (size > bytes.size() - at) return false;
        if (wide) {
            out.clear();
            for (size_t i = 0; i < length; ++i)
                out += char16_t(uint8_t(bytes[at + 2 * i]) | uint8_t(bytes[at + 2 * i + 1]) << 8);
        } else {
            out = tavro::SystemCodePageToUtf16(std::string_view(bytes).substr(at, size));
        }
        at += size;
        return true;
    }
    size_t Left() const { return bytes.size() - at; }

private:
    bool Bytes(void *out, size_t n) {
        if (n > bytes.size() - at) return false;
        memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
    }
    const std::string &bytes;
    size_t at = 0;
};

// The smallest record that is not a negative page: twelve 32-bit fields, a
// one-byte empty string.
constexpr size_t kMinArchiveRecord = 12 * 4 + 1;

}  // namespace

CUserTagManager::CUserTagManager(std::function<int()> pageCountA) : pageCount(std::move(pageCountA)) {}

bool CUserTagManager::PageInDocument(int page) const { return page >= 1 && page <= (pageCount ? pageCount() : 0); }

void CUserTagManager::Sort() {
    std::stable_sort(tags.begin(), tags.end(), [](const auto &a, const auto &b) { return a->page < b->page; });
}

int CUserTagManager::AddTag(std::unique_ptr<CPageViewInfo> tag, const char16_t *title, uint32_t color) {
    if (!tag) return -1;
    if (color != kKeepColor) tag->color = color;
    if (title) tag->SetTitle(title);
    const CPageViewInfo *added = tag.get();
    tags.push_back(std::move(tag));
    Sort();
    return IndexOfTag(added);
}

CPageViewInfo *CUserTagManager::GetTag(int index) const {
    return index >= 0 && index < Count() ? tags[size_t(index)].get() : nullptr;
}

int CUserTagManager::RemoveTag(int index) {
    if (index < 0) {
        tags.clear();
        return 0;
    }
    if (index >= Count()) return -1;
    tags.erase(tags.begin() + index);
    return index;
}

int CUserTagManager::IndexOfTag(const CPageViewInfo *tag) const {
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i].get() == tag) return int(i);
    return -1;
}

int CUserTagManager::FindTagByPage(int page) const {
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i]->page == page) return int(i);
    return -1;
}

bool CUserTagManager::ExportToFile(const std::string &path) const {
    if (tags.empty()) {
        unlink(path.c_str());
        return true;
    }
    tavro::ReplacedFile out;
    FILE *f = out.Open(path.c_str());
    if (!f) return false;
    fprintf(f, "Count=%d\r\n", Count());
    for (const auto &t : tags) {
        fprintf(f, "TitleU=%s\r\n", plat::Utf16ToUtf8(t->title).c_str());
        fprintf(f, "WindowSize=%dx%d\r\n", t->width, t->height);
        fprintf(f, "ScrollPos=%d,%d\r\n", t->scrollX, t->scrollY);
        fprintf(f, "CenterPos=%ld,%ld\r\n", Thousandths(t->pointX), Thousandths(t->pointY));
        fprintf(f, "Zoom=%d %d\r\n", t->zoom, t->fitMode);
        fprintf(f, "Rotate=%d\r\n", t->rotation);
        fprintf(f, "Page=%d\r\n", t->page);
        fprintf(f, "ViewMode=%d\r\n", t->viewMode);
        fprintf(f, "TagColor=%d,%d,%d\r\n", Red(t->color), Green(t->color), Blue(t->color));
    }
    return out.Commit();
}

int CUserTagManager::ImportFromFile(const std::string &path) {
    FileHolder f(fopen(path.c_str(), "rb"));
    if (!f) return 0;
    char line[kMaxLineBytes + 1];
    auto readLine = [&](std::string &out) {
        if (!fgets(line, sizeof line, f.get())) return false;
        out = line;
        return true;
    };
    std::string text;
    int count = 0;
    if (!readLine(text) || sscanf(text.c_str(), "Count=%d", &count) != 1) return 0;
    std::u16string title;
    int taken = 0;
    bool pending = false;  // a line read ahead that starts the next entry
    // Bounded by the file: every entry reads at least one line.
    for (int entry = 0; entry < count; ++entry) {
        if (!pending && !readLine(text)) break;
        pending = false;
        const std::string trimmed = TrimLineEnd(text);
        if (StartsWith(trimmed, "TitleU=")) {
            title = plat::Utf8ToUtf16(trimmed.substr(7));
        } else if (StartsWith(trimmed, "Title=")) {
            title = tavro::SystemCodePageToUtf16(trimmed.substr(6));
        } else {
            pending = true;  // no title line: the previous title stays
        }
        auto tag = std::make_unique<CPageViewInfo>();
        uint32_t color = tag->color;
        // Up to the eight fields, by key; a missing one keeps its default
        // instead of shifting the later ones, and a title or a key seen
        // twice starts the next entry.
        unsigned seen = 0;
        for (int field = 0; field < kFieldCount; ++field) {
            if (!pending && !readLine(text)) break;
            pending = false;
            const std::string fieldLine = TrimLineEnd(text);
            const int key = FieldOf(fieldLine);
            if (StartsWith(fieldLine, "Title") || (key >= 0 && (seen & (1u << key)))) {
                pending = true;
                break;
            }
            if (key >= 0 && ScanField(fieldLine, *tag, color) == key) seen |= 1u << key;
        }
        if (!PageInDocument(tag->page)) continue;
        if (const int existing = FindTagByPage(tag->page); existing >= 0) {
            tags[size_t(existing)]->title = title;
            tags[size_t(existing)]->color = color;
        } else {
            tag->title = title;
            tag->color = color;
            tags.push_back(std::move(tag));
        }
        ++taken;
    }
    if (taken > 0) Sort();
    return taken;
}

int CUserTagManager::Serialize(const std::string &archive) {
    tags.clear();
    ArchiveReader in(archive);
    int32_t count = 0;
    if (!in.Int(count) || count < 0) return 0;
    // Bounded by the block: a record takes at least its 4-byte page.
    for (int32_t i = 0; i < count && in.Left() >= 4; ++i) {
        int32_t page = 0;
        in.Int(page);
        if (page < 0) continue;  // nothing else follows a negative page
        if (in.Left() < kMinArchiveRecord - 4) break;
        auto tag = std::make_unique<CPageViewInfo>();
        int32_t color = 0;
        tag->page = page;
        const bool read = in.Int(tag->rotation) && in.Int(tag->viewMode) && in.Int(tag->zoom) && in.Int(tag->fitMode) &&
                          in.Float(tag->pointX) && in.Float(tag->pointY) && in.Int(tag->scrollX) &&
                          in.Int(tag->scrollY) && in.Int(tag->width) && in.Int(tag->height) && in.String(tag->title) &&
                          in.Int(color);
        if (!read) break;
        tag->color = uint32_t(color);
        if (PageInDocument(page) && FindTagByPage(page) < 0) tags.push_back(std::move(tag));
    }
    Sort();
    return Count();
}

int CUserTagManager::LoadFromDocument(const CDocTagStore &store) {
    int added = 0;
    for (int i = 0; i < store.Count(); ++i) {
        const CDocTagStore::Entry &e = *store.Get(i);
        const int page = store.PageOf(e);
        // One tag per page: a page the legacy block or the side file tagged
        // already keeps that tag (the store takes its title and colour
        // later); an entry naming no page is left out.
        if (page < 1 || FindTagByPage(page) >= 0) continue;
        auto tag = std::make_unique<CPageViewInfo>();
        tag->page = page;
        tag->title = TextStringToCString(e.title);
        tag->color = Rgb(int(e.red * kComponentScale), int(e.green * kComponentScale), int(e.blue * kComponentScale));
        tags.push_back(std::move(tag));
        Sort();
        ++added;
    }
    return added;
}

int CUserTagManager::SaveToDocument(CDocTagStore &store) const {
    int changes = 0;
    for (const auto &t : tags) {
        if (store.FindTagByPage(t->page) < 0)
            changes += AddTagToDocument(store, *t) != 0 ? 1 : 0;
        else
            changes += UpdateTagInDocument(store, *t) > 0 ? 1 : 0;
    }
    return changes;
}

int32_t AddTagToDocument(CDocTagStore &store, const CPageViewInfo &tag) {
    return store.AddTag(tag.page, tag.title.c_str(), Red(tag.color) / kComponentScale,
                        Green(tag.color) / kComponentScale, Blue(tag.color) / kComponentScale);
}

int UpdateTagInDocument(CDocTagStore &store, const CPageViewInfo &tag) {
    const int index = store.FindTagByPage(tag.page);
    const CDocTagStore::Entry *e = store.Get(index);
    if (!e) return 0;
    int changes = 0;
    if (TextStringToCString(e->title) != tag.title && store.SetTitle(index, tag.title.c_str())) ++changes;
    const uint32_t stored =
        Rgb(int(e->red * kComponentScale), int(e->green * kComponentScale), int(e->blue * kComponentScale));
    if (stored != tag.color && store.SetColor(index, Red(tag.color) / kComponentScale,
                                              Green(tag.color) / kComponentScale, Blue(tag.color) / kComponentScale))
        ++changes;
    return changes;
}

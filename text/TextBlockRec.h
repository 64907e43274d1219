#pragma once
// The text blocks of an analysed page: line blocks (runs of lines that read
// as one paragraph) and the pair blocks, column groups, columns, article
// groups and bead blocks built over them, in page display space.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct PageFontInfo;
struct PageImageRect;
class PageWordArray;
class TextWordRec;

class TextBlockRec {
public:
    // A line block over lines firstLine..lastLine of the line index.
    TextBlockRec(const PageWordArray &words, const std::vector<int32_t> &lineIndex, int firstLine, int lastLine,
                 double pitch);
    // An empty block with that box.
    TextBlockRec(double xMin, double yMin, double xMax, double yMax);

    int AddChild(TextBlockRec *child);
    TextBlockRec *LastLeaf();
    bool ContainsColumnGroup() const;
    bool HasChildren() const { return !children.empty(); }
    double Width() const { return xMax - xMin; }
    double Height() const { return yMax - yMin; }
    double Area() const { return Width() * Height(); }
    void Grow(const TextBlockRec &other);

    int32_t firstLine = -1;
    int32_t lastLine = -1;
    double linePitch = 0;
    bool vertical = false;
    int32_t serial = 0;
    int32_t angle = 0;
    int32_t lineCount = 0;
    int32_t wordCount = 0;
    int32_t charCount = 0;
    int32_t columnCount = 0;
    int32_t columnNumber = 0;
    int32_t orderKey = 0;
    const PageFontInfo *dominantFont = nullptr;
    double dominantSize = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // Sub-blocks in reading order; the analysis's block store owns them.
    std::vector<TextBlockRec *> children;
};

using BlockList = std::vector<TextBlockRec *>;

// Owns every block one page's analysis makes; lists and children refer.
class TextBlockStore {
public:
    template <typename... Args>
    TextBlockRec *make(Args &&...args) {
        blocks.push_back(std::make_unique<TextBlockRec>(std::forward<Args>(args)...));
        return blocks.back().get();
    }
    size_t count() const { return blocks.size(); }

private:
    std::vector<std::unique_ptr<TextBlockRec>> blocks;
};

bool SameStyle(const TextBlockRec &a, const TextBlockRec &b);
// Whether the block meets the rectangle; touching edges count.
bool MeetsRect(const TextBlockRec &k, double left, double top, double right, double bottom);
int CompareImageRects(const PageImageRect &a, const PageImageRect &b);
int CompareBlocksHorizontal(TextBlockRec *a, TextBlockRec *b);
int CompareBlocksVertical(TextBlockRec *a, TextBlockRec *b);
double BlockGapAbove(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tolerance);
double BlockGapBelow(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tolerance);
double BlockGapRight(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tolerance);
double BlockGapLeft(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tolerance);
int FindLargestColumnGroup(const BlockList &list);
int MergeAdjacentBlocks(BlockList &list, TextBlockStore &store, int &serial, bool above, bool below, double factor,
                        double tolerance);
int OrderBlocks(BlockList &list, TextBlockStore &store, int &serial, int mode);
// Sorts with a comparison (negative: a first) that need not be a strict
// weak order: a stable bottom-up merge sort, every read and write inside
// the two runs being merged, so inconsistent answers only change the order.
template <typename T, typename Compare>
void SafeMergeSort(std::vector<T> &list, Compare compare) {
    const size_t n = list.size();
    std::vector<T> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = compare(list[j], list[i]) < 0 ? std::move(list[j++]) : std::move(list[i++]);
            while (i < mid) buffer[k++] = std::move(list[i++]);
            while (j < hi) buffer[k++] = std::move(list[j++]);
        }
        list.swap(buffer);
    }
}
void SortBlocks(BlockList &list, int (*compare)(TextBlockRec *, TextBlockRec *));

// Column groups found one after another, then the merges and the order of
// what is left (hint: -1 undecided, 0 horizontal, 1 vertical).
void OrderPlainBlocks(BlockList &list, TextBlockStore &store, int &serial, BlockList &obstacles, int &hint);

int PickSeedBlock(const BlockList &list);
TextBlockRec *BuildColumnGroup(BlockList &list, TextBlockStore &store, int serial, BlockList &obstacles);

int ReorderWordsByBlocks(std::vector<TextWordRec *> &newWords, std::vector<int32_t> &newIndex,
                         const std::vector<TextWordRec *> &words, const std::vector<int32_t> &oldIndex,
                         const BlockList &blocks);
int FlattenBlockTree(TextBlockRec *block, BlockList &leaves, BlockList &columns, int top, int column);

// Whether p lies on the wrong side of the directed baseline for a following line.
bool IsBeforeLine(double x0, double y0, double x1, double y1, double px, double py);

#include "support/PdfBuilder.h"

#include <algorithm>
#include <cstdio>

namespace tavro::test {

namespace {

// Highest /Size whose first section lists every number below it.
constexpr int kMaxListedNumbers = 1 << 20;

std::string Num(long v) { return std::to_string(v); }

std::string TableLine(uint64_t field, int gen, char type) {
    char line[32];
    std::snprintf(line, sizeof line, "%010llu %05d %c \n", static_cast<unsigned long long>(field % 10000000000ULL), gen,
                  type);
    return line;
}

// Consecutive numbers grouped into [first, count] runs.
std::vector<std::pair<int, int>> Runs(const std::vector<int> &nums) {
    std::vector<std::pair<int, int>> runs;
    for (int n : nums) {
        if (!runs.empty() && runs.back().first + runs.back().second == n)
            ++runs.back().second;
        else
            runs.push_back({n, 1});
    }
    return runs;
}

struct XEntry {
    int type;  // 0 free, 1 in use, 2 compressed
    uint64_t field2;
    uint64_t field3;
};

}  // namespace

PdfBuilder::PdfBuilder() { sections_.emplace_back(); }

void PdfBuilder::setVersion(std::string version) { version_ = std::move(version); }
void PdfBuilder::setXRefForm(XRefForm form) { current().form = form; }
void PdfBuilder::setObjectsPerStream(int count) { perStream_ = std::max(0, count); }
void PdfBuilder::compressStructures(bool on) { compressStructures_ = on; }
void PdfBuilder::usePredictor(bool on) { predictor_ = on; }

void PdfBuilder::setXRefWidths(int type, int offset, int gen) {
    widths_[0] = std::clamp(type, 0, 8);
    widths_[1] = std::clamp(offset, 0, 8);
    widths_[2] = std::clamp(gen, 0, 8);
}

void PdfBuilder::put(int num, Entry entry) {
    current().entries[num] = std::move(entry);
    nextNum_ = std::max(nextNum_, num + 1);
}

int PdfBuilder::addObject(std::string body) {
    int num = nextNum_;
    addObjectAt(num, 0, std::move(body));
    return num;
}

void PdfBuilder::addObjectAt(int num, int gen, std::string body) {
    put(num, Entry{Entry::Plain, gen, std::move(body)});
}

std::string PdfBuilder::streamBody(std::string dictEntries, std::string data, bool compress) {
    std::string dict = std::move(dictEntries);
    if (compress) {
        data = Deflate(data);
        dict += dict.empty() ? "/Filter /FlateDecode" : " /Filter /FlateDecode";
    }
    if (!dict.empty()) dict += ' ';
    dict += "/Length " + Num(static_cast<long>(data.size()));
    return "<< " + dict + " >>\nstream\n" + data + "\nendstream";
}

int PdfBuilder::addStream(std::string dictEntries, std::string data, bool compress) {
    int num = nextNum_;
    addStreamAt(num, 0, std::move(dictEntries), std::move(data), compress);
    return num;
}

void PdfBuilder::addStreamAt(int num, int gen, std::string dictEntries, std::string data, bool compress) {
    put(num, Entry{Entry::Plain, gen, streamBody(std::move(dictEntries), std::move(data), compress)});
}

int PdfBuilder::addCompressedObject(std::string body) {
    int num = nextNum_;
    addCompressedObjectAt(num, std::move(body));
    return num;
}

void PdfBuilder::addCompressedObjectAt(int num, std::string body) {
    put(num, Entry{Entry::Compressed, 0, std::move(body)});
}

void PdfBuilder::freeObject(int num, int nextGen) { put(num, Entry{Entry::Free, nextGen, std::string()}); }

void PdfBuilder::setTrailer(const std::string &key, std::string value) {
    for (auto &kv : current().trailer) {
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    }
    current().trailer.emplace_back(key, std::move(value));
}

void PdfBuilder::removeTrailer(const std::string &key) {
    auto &t = current().trailer;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const auto &kv) { return kv.first == key; }), t.end());
}

void PdfBuilder::beginUpdate() {
    Section next;
    next.form = current().form;
    for (const auto &kv : current().trailer) {
        if (kv.first != "Size" && kv.first != "Prev" && kv.first != "XRefStm") next.trailer.push_back(kv);
    }
    sections_.push_back(std::move(next));
}

int PdfBuilder::addPageTree(int pages, std::string content) {
    int catalog = nextNum_++;
    int tree = nextNum_++;
    int font = addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    int contents = addStream("", std::move(content));
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        int page = addObject("<< /Type /Page /Parent " + Num(tree) +
                             " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + Num(font) +
                             " 0 R >> >> /Contents " + Num(contents) + " 0 R >>");
        kids += (kids.empty() ? "" : " ") + Num(page) + " 0 R";
    }
    addObjectAt(catalog, 0, "<< /Type /Catalog /Pages " + Num(tree) + " 0 R >>");
    addObjectAt(tree, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + Num(pages) + " >>");
    setTrailer("Root", Num(catalog) + " 0 R");
    return catalog;
}

void PdfBuilder::corruptXrefOffsets(long delta) { xrefDelta_ = delta; }
void PdfBuilder::dropXref() { dropXref_ = true; }
void PdfBuilder::setStartXRef(long offset) { startXRefOverride_ = offset; }

void PdfBuilder::truncate(size_t size) {
    Edit e;
    e.truncate = true;
    e.size = size;
    edits_.push_back(std::move(e));
}

void PdfBuilder::replaceAll(std::string from, std::string to) {
    Edit e;
    e.from = std::move(from);
    e.to = std::move(to);
    edits_.push_back(std::move(e));
}

int PdfBuilder::maxNumber() const {
    int max = 0;
    for (const auto &s : sections_) {
        if (!s.entries.empty()) max = std::max(max, s.entries.rbegin()->first);
    }
    return max;
}

long PdfBuilder::offsetOf(int num) const {
    auto it = offsets_.find(num);
    return it == offsets_.end() ? -1 : it->second;
}

std::string PdfBuilder::xrefStreamData(const std::vector<std::vector<uint64_t>> &rows) const {
    std::string data;
    for (const auto &row : rows) {
        for (int f = 0; f < 3; ++f) {
            for (int b = widths_[f] - 1; b >= 0; --b) data += static_cast<char>((row[f] >> (8 * b)) & 0xFF);
        }
    }
    if (!predictor_ || !compressStructures_) return data;
    // PNG Up: each row is prefixed with filter type 2 and holds the
    // difference to the row above.
    size_t cols = static_cast<size_t>(widths_[0] + widths_[1] + widths_[2]);
    std::string out;
    for (size_t r = 0; cols && r * cols < data.size(); ++r) {
        out += '\x02';
        for (size_t c = 0; c < cols; ++c) {
            unsigned char cur = static_cast<unsigned char>(data[r * cols + c]);
            unsigned char up = r ? static_cast<unsigned char>(data[(r - 1) * cols + c]) : 0;
            out += static_cast<char>(static_cast<unsigned char>(cur - up));
        }
    }
    return out;
}

std::string PdfBuilder::build() {
    std::string out = "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";
    offsets_.clear();

    // Object and cross-reference streams get numbers above every number the
    // test used, so they never collide with a later section's objects.
    int aux = std::max(nextNum_, maxNumber() + 1);
    long prevXref = -1;
    int sizeSoFar = 0;

    for (size_t si = 0; si < sections_.size(); ++si) {
        const Section &sec = sections_[si];
        const bool first = si == 0;
        std::map<int, XEntry> xe;
        std::vector<std::pair<int, const Entry *>> packed;

        auto writeObject = [&](int num, int gen, const std::string &body) {
            long at = static_cast<long>(out.size());
            out += Num(num) + " " + Num(gen) + " obj\n" + body + "\nendobj\n";
            xe[num] = {1, static_cast<uint64_t>(at), static_cast<uint64_t>(gen)};
            offsets_[num] = at;
        };

        for (const auto &[num, e] : sec.entries) {
            if (e.kind == Entry::Plain) {
                writeObject(num, e.gen, e.body);
            } else if (e.kind == Entry::Free) {
                xe[num] = {0, 0, static_cast<uint64_t>(e.gen)};
                offsets_.erase(num);
            } else {
                packed.push_back({num, &e});
                offsets_.erase(num);
            }
        }

        XRefForm form = sec.form;
        if (!packed.empty() && form == XRefForm::Table) form = XRefForm::Stream;

        size_t chunk = perStream_ > 0 ? static_cast<size_t>(perStream_) : packed.size();
        for (size_t start = 0; start < packed.size(); start += chunk) {
            size_t end = std::min(packed.size(), start + chunk);
            int stm = aux++;
            std::string header, objects;
            for (size_t i = start; i < end; ++i) {
                header += Num(packed[i].first) + " " + Num(static_cast<long>(objects.size())) + " ";
                objects += packed[i].second->body + "\n";
            }
            header.back() = '\n';
            std::string dict = "/Type /ObjStm /N " + Num(static_cast<long>(end - start)) + " /First " +
                               Num(static_cast<long>(header.size()));
            writeObject(stm, 0, streamBody(dict, header + objects, compressStructures_));
            for (size_t i = start; i < end; ++i) xe[packed[i].first] = {2, static_cast<uint64_t>(stm), i - start};
        }

        int xrefStm = form == XRefForm::Table ? -1 : aux++;
        int size = sizeSoFar;
        if (!xe.empty()) size = std::max(size, xe.rbegin()->first + 1);
        size = std::max(size, xrefStm + 1);
        sizeSoFar = size;

        auto userHas = [&](const char *key) {
            for (const auto &kv : sec.trailer)
                if (kv.first == key) return true;
            return false;
        };
        auto trailerEntries = [&](long xrefStmOffset) {
            std::string t;
            if (!userHas("Size")) t += "/Size " + Num(size) + " ";
            if (prevXref >= 0 && !userHas("Prev")) t += "/Prev " + Num(prevXref) + " ";
            if (xrefStmOffset >= 0 && !userHas("XRefStm")) t += "/XRefStm " + Num(xrefStmOffset) + " ";
            for (const auto &kv : sec.trailer) t += "/" + kv.first + " " + kv.second + " ";
            t.pop_back();
            return t;
        };
        auto fixOffset = [&](const XEntry &e) {
            return e.type == 1 ? static_cast<uint64_t>(static_cast<long>(e.field2) + xrefDelta_) : e.field2;
        };

        // Writes a cross-reference stream over the given numbers; the stream
        // itself is listed when it belongs to its own data.
        auto writeXrefStream = [&](std::vector<int> nums, bool withTrailer) {
            long at = static_cast<long>(out.size());
            if (withTrailer) xe[xrefStm] = {1, static_cast<uint64_t>(at), 0};
            if (withTrailer && std::find(nums.begin(), nums.end(), xrefStm) == nums.end()) {
                nums.push_back(xrefStm);
                std::sort(nums.begin(), nums.end());
            }
            std::vector<std::vector<uint64_t>> rows;
            for (int n : nums) {
                auto it = xe.find(n);
                if (it == xe.end())
                    rows.push_back({0, 0, 0});
                else
                    rows.push_back({static_cast<uint64_t>(it->second.type), fixOffset(it->second), it->second.field3});
            }
            if (first && !nums.empty() && nums.front() == 0) rows.front() = {0, 0, 65535};
            std::string index;
            for (const auto &[f, c] : Runs(nums)) index += (index.empty() ? "" : " ") + Num(f) + " " + Num(c);
            std::string dict = "/Type /XRef ";
            dict += withTrailer ? trailerEntries(-1) : "/Size " + Num(size);
            dict +=
                " /W [" + Num(widths_[0]) + " " + Num(widths_[1]) + " " + Num(widths_[2]) + "] /Index [" + index + "]";
            bool pred = predictor_ && compressStructures_;
            if (pred)
                dict += " /DecodeParms << /Predictor 12 /Columns " + Num(widths_[0] + widths_[1] + widths_[2]) + " >>";
            std::string body = streamBody(dict, xrefStreamData(rows), compressStructures_);
            if (!dropXref_) {
                out += Num(xrefStm) + " 0 obj\n" + body + "\nendobj\n";
                offsets_[xrefStm] = at;
            }
            return at;
        };

        auto allNumbers = [&]() {
            std::vector<int> nums;
            // Numbers a million apart or more: only those written (and the
            // head of the free list), as files with sparse numbers do.
            if (size > kMaxListedNumbers) {
                nums.push_back(0);
                for (const auto &kv : xe)
                    if (kv.first != 0) nums.push_back(kv.first);
                return nums;
            }
            for (int n = 0; n < size; ++n) nums.push_back(n);
            return nums;
        };
        auto sectionNumbers = [&]() {
            std::vector<int> nums;
            for (const auto &kv : xe) nums.push_back(kv.first);
            return nums;
        };

        long xrefOffset;
        if (form == XRefForm::Stream) {
            xrefOffset = writeXrefStream(first ? allNumbers() : sectionNumbers(), true);
        } else {
            long xrefStmOffset = -1;
            if (form == XRefForm::Hybrid) {
                std::vector<int> hidden;
                for (const auto &[n, e] : xe)
                    if (e.type == 2) hidden.push_back(n);
                xrefStmOffset = writeXrefStream(hidden, false);
                xe[xrefStm] = {1, static_cast<uint64_t>(xrefStmOffset), 0};
            }
            // Compressed objects stay out of the table: they are found
            // only through /XRefStm.
            std::vector<int> nums;
            std::map<int, XEntry> table;
            for (const auto &[n, e] : xe)
                if (e.type != 2) table[n] = e;
            if (first) {
                for (int n : allNumbers()) {
                    auto it = xe.find(n);
                    if (it != xe.end() && it->second.type == 2) continue;
                    nums.push_back(n);
                    if (!table.count(n)) table[n] = {0, 0, n == 0 ? 65535u : 0u};
                }
                // Link the free entries into the list that starts at object 0.
                int next = 0;
                for (auto it = nums.rbegin(); it != nums.rend(); ++it) {
                    int n = *it;
                    if (table[n].type == 0) {
                        table[n].field2 = static_cast<uint64_t>(next);
                        next = n;
                    }
                }
            } else {
                for (const auto &kv : table) nums.push_back(kv.first);
            }
            xrefOffset = static_cast<long>(out.size());
            if (!dropXref_) {
                out += "xref\n";
                size_t i = 0;
                for (const auto &[f, c] : Runs(nums)) {
                    out += Num(f) + " " + Num(c) + "\n";
                    for (int k = 0; k < c; ++k, ++i) {
                        const XEntry &e = table[nums[i]];
                        out += TableLine(fixOffset(e), static_cast<int>(e.field3), e.type == 0 ? 'f' : 'n');
                    }
                }
            }
            out += "trailer\n<< " + trailerEntries(xrefStmOffset) + " >>\n";
        }

        long shown = xrefOffset;
        if (si + 1 == sections_.size()) {
            startXRef_ = xrefOffset;
            if (startXRefOverride_ >= 0) shown = startXRefOverride_;
        }
        out += "startxref\n" + Num(shown) + "\n%%EOF\n";
        prevXref = xrefOffset;
    }

    for (const Edit &e : edits_) {
        if (e.truncate) {
            if (e.size < out.size()) out.resize(e.size);
        } else if (!e.from.empty()) {
            std::string result;
            size_t pos = 0, hit;
            while ((hit = out.find(e.from, pos)) != std::string::npos) {
                result.append(out, pos, hit - pos);
                result += e.to;
                pos = hit + e.from.size();
            }
            result.append(out, pos, std::string::npos);
            out = std::move(result);
        }
    }
    return out;
}

std::string PdfBuilder::minimalDocument(int pages, std::string content) {
    PdfBuilder b;
    b.addPageTree(pages, std::move(content));
    return b.build();
}

}  // namespace tavro::test

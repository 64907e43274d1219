#pragma once

// Writes small PDF files for tests. A test states the objects it needs as PDF
// source text; the builder numbers them, lays out the cross-reference data
// (classic table, cross-reference stream or both) and computes every offset,
// /Length, /Size and /Prev. Damaged variants are made by asking the builder
// to write wrong data or by editing the finished bytes.
//
// This library writes bytes only: it never calls the engine, so a fault in
// the engine cannot hide a fault in the fixture.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Deflate.h"

namespace tavro::test {

class PdfBuilder {
public:
    enum class XRefForm {
        Table,   // "xref" table and "trailer" dictionary
        Stream,  // cross-reference stream (/Type /XRef)
        Hybrid,  // table whose trailer has /XRefStm for the compressed objects
    };

    PdfBuilder();

    // Header version, "1.7" unless set.
    void setVersion(std::string version);

    // Form of the current section's cross-reference data; a new section
    // starts with the form of the one before. A section that holds compressed
    // objects must not use Table (build() writes it as Stream then).
    void setXRefForm(XRefForm form);

    // Objects. The body is the PDF source between "N G obj" and "endobj".
    // addObject takes the next free number with generation 0. addObjectAt
    // states number and generation; in an update it replaces the object.
    int addObject(std::string body);
    void addObjectAt(int num, int gen, std::string body);

    // Streams. dictEntries are the dictionary's entries without "<<"/">>";
    // /Length is appended, and with compress the data is deflated and
    // /Filter /FlateDecode added.
    int addStream(std::string dictEntries, std::string data, bool compress = false);
    void addStreamAt(int num, int gen, std::string dictEntries, std::string data, bool compress = false);

    // Objects stored in an object stream of the current section (generation 0).
    int addCompressedObject(std::string body);
    void addCompressedObjectAt(int num, std::string body);
    // Objects per object stream (0: all in one); object and cross-reference
    // streams are deflated unless compressStructures(false).
    void setObjectsPerStream(int count);
    void compressStructures(bool on);
    // Deflated cross-reference streams use the PNG Up predictor (/Predictor 12).
    void usePredictor(bool on);
    // Field widths of the cross-reference stream's /W, [1 4 2] unless set.
    void setXRefWidths(int type, int offset, int gen);

    // Marks an object free in the current section with the given next
    // generation (deleting it in an update).
    void freeObject(int num, int nextGen);

    // Trailer entries of the current section, key without the slash, value as
    // PDF source: setTrailer("Root", "1 0 R"). A new section copies them.
    // /Size, /Prev and /XRefStm are computed unless set here explicitly
    // (they are not copied into the next section).
    void setTrailer(const std::string &key, std::string value);
    void removeTrailer(const std::string &key);

    // Starts an incremental update: the next objects go into a new section
    // appended after the previous one, whose trailer gets /Prev.
    void beginUpdate();

    // A catalog with a page tree of `pages` pages (US Letter, Helvetica as
    // /F1), all sharing one content stream; sets /Root. Returns the catalog's
    // object number.
    int addPageTree(int pages, std::string content);

    // Damage, applied by build().
    // Every in-use offset in the cross-reference data is written off by delta.
    void corruptXrefOffsets(long delta = 3);
    // No cross-reference data: the tables and cross-reference streams are
    // left out; trailer dictionaries of Table sections stay, and startxref
    // still names where the last section's data would have started.
    void dropXref();
    // The final startxref names this offset instead of the real one.
    void setStartXRef(long offset);
    // Edits of the finished bytes, applied in the order they were asked for.
    void truncate(size_t size);
    void replaceAll(std::string from, std::string to);

    // The file's bytes. Can be called more than once.
    std::string build();

    // After build(): where "N G obj" of the object's last written copy starts
    // (-1 if not written as a plain object), and the real startxref value.
    long offsetOf(int num) const;
    long startXRef() const { return startXRef_; }

    // A valid document: catalog, page tree and `pages` pages drawing content.
    static std::string minimalDocument(int pages, std::string content);

private:
    struct Entry {
        enum Kind { Plain, Compressed, Free } kind = Plain;
        int gen = 0;
        std::string body;  // full text between "obj" and "endobj" lines
    };
    struct Section {
        XRefForm form = XRefForm::Table;
        std::map<int, Entry> entries;
        std::vector<std::pair<std::string, std::string>> trailer;
    };
    struct Edit {
        bool truncate = false;
        size_t size = 0;
        std::string from, to;
    };

    Section &current() { return sections_.back(); }
    void put(int num, Entry entry);
    int maxNumber() const;
    static std::string streamBody(std::string dictEntries, std::string data, bool compress);
    std::string xrefStreamData(const std::vector<std::vector<uint64_t>> &rows) const;

    std::string version_ = "1.7";
    std::vector<Section> sections_;
    int nextNum_ = 1;
    int perStream_ = 0;
    bool compressStructures_ = true;
    bool predictor_ = false;
    int widths_[3] = {1, 4, 2};

    long xrefDelta_ = 0;
    bool dropXref_ = false;
    long startXRefOverride_ = -1;
    std::vector<Edit> edits_;

    std::map<int, long> offsets_;
    long startXRef_ = -1;
};

}  // namespace tavro::test

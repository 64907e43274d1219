#pragma once
// A Forms Data Format file: its header, its objects through a table of its
// own (always rebuilt by scanning, as FDF files often have none), and from
// the FDF dictionary the target file name, the file identifiers, the form
// fields with their values and the annotations. The target file name is
// data for the importer to compare; nothing here opens it.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "core/DynStringPtr.h"
#include "document/DocumentText.h"

class BaseStream;
class DynString;
class PDFValue;
class XRefTable;

struct FdfField {
    std::unique_ptr<DynString> fullName;  // UTF-16BE with FE FF, parts joined by "."
    std::unique_ptr<DynString> value;     // the V string, or empty
    int32_t valid = 1;
};

class FdfFieldList {
public:
    int getCount() const { return int(fields.size()); }
    const FdfField *getField(int i) const { return i >= 0 && i < getCount() ? fields[size_t(i)].get() : nullptr; }
    std::vector<std::unique_ptr<FdfField>> fields;
};

struct FdfAnnot {
    int32_t num = -1;  // -1, -1 for a dictionary held directly
    int32_t gen = -1;
    XRefTable *xref = nullptr;
    bool valid = false;
    tavro::DynStringPtr subtype;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t page = 0;  // Page + 1; 0 when none
    tavro::DynStringPtr name;
    tavro::DynStringPtr inReplyTo;
    int32_t flags = 0;
};

class FdfAnnotList {
public:
    explicit FdfAnnotList(XRefTable *x) : xref(x) {}
    int getCount() const { return int(annots.size()); }
    const FdfAnnot *getAnnot(int i) const { return i >= 0 && i < getCount() ? annots[size_t(i)].get() : nullptr; }
    XRefTable *xref;
    std::vector<std::unique_ptr<FdfAnnot>> annots;
};

class FdfFile {
public:
    // path: UTF-8; tempFolder (may be null) goes to the table's caches.
    FdfFile(const DynString *path, const DynString *tempFolder);
    FdfFile(std::unique_ptr<BaseStream> stream, const DynString *tempFolder);
    ~FdfFile();
    FdfFile(const FdfFile &) = delete;
    FdfFile &operator=(const FdfFile &) = delete;

    bool isOk() const { return ok != 0; }
    int32_t getErrorCode() const { return errorCode; }
    double getVersion() const { return version; }
    XRefTable *getXRef() const { return xref.get(); }
    // The UF or F string of the FDF dictionary (the document the data is
    // for), or null: text from the file, to compare, never to open.
    const DynString *getTargetFile() const { return targetFile.get(); }
    const DynString *getFirstId() const { return firstId.get(); }
    const DynString *getSecondId() const { return secondId.get(); }
    const FdfFieldList *getFields() const { return fieldList.get(); }
    const FdfAnnotList *getAnnots() const { return annotList.get(); }

private:
    void read(const DynString *tempFolder);
    void checkHeader();
    void readFields(const PDFValue *fields);
    // visited: the field objects walked so far, each walked once.
    void walkKids(const PDFValue *kids, const DynString *nameSoFar, int depth, std::set<int32_t> *visited);
    void walkField(const PDFValue *dict, const DynString *nameSoFar, int depth, std::set<int32_t> *visited);
    void readAnnots(const PDFValue *annots);

    tavro::DynStringPtr fileName;
    // Read by the table: released after it.
    std::unique_ptr<BaseStream> stream;
    double version = 0;
    std::unique_ptr<XRefTable> xref;
    int32_t ok = 0;
    int32_t errorCode = 0;
    tavro::DocumentText targetFile;
    std::unique_ptr<DynString> firstId;
    std::unique_ptr<DynString> secondId;
    std::unique_ptr<FdfFieldList> fieldList;
    std::unique_ptr<FdfAnnotList> annotList;
};

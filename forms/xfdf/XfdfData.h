#pragma once
// An XFDF data set: the PDF's file reference and identifiers, annotation
// records and the form field values, filled from the document or from an
// XFDF file and then saved or applied to the document. The field list is
// flat, one record per full field name (addr.city); the nested form of the
// file exists only while reading and writing.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <libxml/tree.h>

#include "xfdf/XfdfAnnot.h"

class CFormModel;
class PageAnnotEditor;

// One node of a field tree, or one record of a flat list.
class CXfdfField {
public:
    CXfdfField(std::u16string fieldName, std::u16string fieldValue, bool withValue = true);

    // The first child of exactly that name, or null.
    CXfdfField *FindChild(const std::u16string &childName) const;
    // Always appended.
    CXfdfField *AddChild(const std::u16string &childName, const std::u16string &childValue, bool withValue);
    // A "field" element under parent with the node's "value" (when it has
    // one) and its children; the number of "value" elements written.
    int WriteXml(xmlDocPtr doc, xmlNodePtr parent) const;

    int valid = 1;
    std::u16string name;
    std::u16string value;
    // Inner nodes carry no value unless the field itself has one.
    bool hasValue = true;
    std::vector<std::unique_ptr<CXfdfField>> children;
};

class CXfdfFieldList {
public:
    // Every field of the form; with a table (field index → flag) only the
    // flagged ones (mode 0) or all but them (mode non-zero).
    int FromForm(CFormModel &form, const std::unordered_map<int, int> *table, int mode);
    size_t size() const { return items.size(); }

    std::vector<std::unique_ptr<CXfdfField>> items;
};

// Appends the records of the "field" elements of nodes (nested ones with
// their full names); the number appended.
int ReadXfdfFields(CXfdfFieldList *list, const std::u16string &prefix, const std::vector<xmlNodePtr> &nodes);

class CXfdfData {
public:
    CXfdfData() = default;
    void Assign(const std::u16string &fileRef, const std::u16string &originalId, const std::u16string &modifiedId);

    // Fills the data set from an XFDF file (or its bytes); the number of
    // records, 0 when it is no well-formed XFDF document.
    int Load(const std::u16string &path);
    int LoadBytes(const std::string &bytes);
    int CollectFields(CFormModel &form, const std::unordered_map<int, int> *table, int mode);
    // Records of every page's markup annotations (hidden ones, replies and
    // other kinds left out); the number of records.
    int CollectAnnotations(PageAnnotEditor &editor, int pageCount);
    // The same for a selection of (page, object number) entries, in page
    // order; entries not found on their page are left out.
    int CollectSelectedAnnotations(PageAnnotEditor &editor, std::vector<std::pair<int, int32_t>> selection);
    // Each record into its page; the number imported.
    int ImportAnnotations(PageAnnotEditor &editor) const;
    // The import: each record's field found by full name takes its value;
    // the sum of the form's results.
    int ApplyFields(CFormModel &form) const;
    // Writes the file through a temporary one renamed into place: 1 saved,
    // 0 not written (the file as it was).
    int Save(const std::u16string &path, bool withAnnotations, bool withFields) const;
    // The document as saved, UTF-8.
    std::string ToXml(bool withAnnotations, bool withFields) const;

    // Adds the record under node by its dotted name: 1 when it placed a value.
    static int AddFieldByName(const std::u16string &fieldName, const std::u16string &fieldValue, CXfdfField *node);

    std::u16string href;
    std::u16string original;
    std::u16string modified;
    std::unique_ptr<CXfdfAnnotList> annotations;
    std::unique_ptr<CXfdfFieldList> fields;

private:
    int ReadDocument(xmlNodePtr root);
    void CollectOne(PageAnnotEditor &editor, int index, int page);
    xmlNodePtr WriteRoot(xmlDocPtr doc) const;
    int WriteFields(xmlDocPtr doc, xmlNodePtr fieldsElement) const;
};

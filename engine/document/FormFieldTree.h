#pragma once
// The interactive form's fields as a flat list of terminal fields, each
// with its fully qualified name, its inherited type, flags and options, its
// additional actions and the widget annotations that show it. Values are
// never cached here: reads go to the dictionaries through the xref (which
// shows pending edits) and writes go into a dictionary the caller stores
// through the writer.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "document/FieldFlags.h"
#include "document/LinkAction.h"

class EngineDocument;
class PageAnnotation;
class PtrList;
class StrHash;
class XRefTable;

class FormFieldNode {
public:
    // aaSource holds the AA entry; fieldDict the FT,
    // Ff and Opt, which fall back to the inherited ones (inheritedType and
    // inheritedOpt may be null).
    FormFieldNode(EngineDocument *doc, tavro::DynStringPtr name, const PDFValue *aaSource, const PDFValue *fieldDict,
                  ObjRef ref, const char *inheritedType, int32_t inheritedFlags, const PDFValue *inheritedOpt);
    ~FormFieldNode();
    FormFieldNode(const FormFieldNode &) = delete;
    FormFieldNode &operator=(const FormFieldNode &) = delete;

    // "Tx", "Btn", "Ch", "Sig", "Pen" or "UNKNOWN".
    const DynString *getType() const { return type.get(); }
    bool isType(const char *name) const;
    int32_t getFlags() const { return flags; }
    // UTF-16BE with the FE FF mark; empty when no node on the path had a T.
    const DynString *getFullName() const { return fullName.get(); }
    ObjRef getRef() const { return ref; }
    bool isPushButton() const { return (flags & tavro::kFfPushButton) && !(flags & tavro::kFfRadio); }

    int getWidgetCount() const { return int(widgets.size()); }
    PageAnnotation *getWidget(int i) const;
    int findWidget(ObjRef r) const;
    PageAnnotation *getWidgetByRef(ObjRef r) const;
    void addWidget(PageAnnotation *w) { widgets.push_back(w); }

    // The action for an AA trigger ("K", "F", "V", "C", "Fo", "Bl", ...), or null.
    LinkAction *getAction(const char *trigger) const;

    // A field entry as the field sees it: a widget's own entry, the field's,
    // its Parent chain's and, for level 2 or more, the AcroForm's.
    PDFValue *lookupEntry(const char *key, PDFValue *out, int level);
    // The value text (a new string), or null.
    tavro::DynStringPtr getValue(const PDFValue *dict) const;
    // Writes V (and I for choice fields) into dict; 1 when handled, 0 for
    // kinds without a settable value. text may be null (no value).
    int setValue(PDFValue *dict, const char16_t *text);
    // The selected option indices from I, or without I the options whose
    // export value or shown text V names; the count (all of them when
    // buffer is null).
    int getSelectedIndices(const PDFValue *dict, int32_t *buffer, int size) const;
    int setSelectedIndices(PDFValue *dict, const int32_t *indices, int count, int topIndex);
    // Appends copies of the option texts to the lists given; gives the
    // option count.
    int getOptions(tavro::DynStringList *exports, tavro::DynStringList *displays) const;
    // Writes Opt from the lists (displays may be null) and re-reads the
    // options; gives the number written.
    int setOptions(PDFValue *dict, const tavro::DynStringList *exports, const tavro::DynStringList *displays);
    // The option whose export text equals text; -1 for "" or none.
    int findOption(const char16_t *text) const;
    int getOptionCount() const;
    // Option i's texts (the field's own), null when out of range.
    const DynString *exportText(int i) const;
    const DynString *displayText(int i) const;

    // Filled by the form model (owned keys, DynString values).
    std::unique_ptr<StrHash> strings;
    int32_t active = 1;

private:
    int selectedByValue(const PDFValue *dict, int32_t *buffer, int size) const;
    void readOptions(const PDFValue *opt);
    tavro::DynStringPtr onStateText(const PageAnnotation *w) const;

    tavro::DynStringPtr type;
    int32_t flags = 0;
    tavro::DynStringPtr fullName;
    EngineDocument *doc;
    XRefTable *xref;
    ObjRef ref;
    std::vector<PageAnnotation *> widgets;                // owned by the pages' lists
    std::map<std::string, tavro::LinkActionPtr> actions;  // by trigger
    int32_t optionLayout = 0;                             // 0 none, 1 texts, 2 export/display pairs
    tavro::DynStringList options;
};

class FormFieldTree {
public:
    explicit FormFieldTree(EngineDocument *doc);
    ~FormFieldTree();
    FormFieldTree(const FormFieldTree &) = delete;
    FormFieldTree &operator=(const FormFieldTree &) = delete;

    int getCount() const { return int(fields.size()); }
    FormFieldNode *getField(int i) const;
    // -2 or lower as generation matches any; -1 only -1.
    int findFieldByRef(ObjRef r) const;
    int findFieldByName(const DynString *name) const;
    int findFieldOfWidget(ObjRef r) const;
    int removeField(int i);
    // Drops fields and widgets whose objects were deleted from the AcroForm
    // arrays through the writer; gives the number of fields removed.
    int purgeDeletedFields(EngineDocument *doc);

private:
    struct Inherited {
        const char *type;
        int32_t flags;
        const PDFValue *opt;
    };
    void addField(const DynString *name, const PDFValue *node, ObjRef nodeRef, const PDFValue *parent,
                  const ObjRef *parentRef, Inherited inherited, int depth);
    void registerWidget(FormFieldNode *field, const PDFValue *node, ObjRef nodeRef);
    // visited: the nodes whose kids were purged already (each once).
    bool purgeKids(const PDFValue *node, ObjRef nodeRef, int depth, std::set<int32_t> *visited);

    EngineDocument *doc;
    std::vector<std::unique_ptr<FormFieldNode>> fields;
};

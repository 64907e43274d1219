#pragma once
// The interactive-form model of one open document: fields by index (the
// terminal fields that have widgets, in the depth-first order of the
// AcroForm tree), read afresh from the document on every call and changed
// through the incremental writer's editable copies, with the widget
// appearances rebuilt and change records left with the annotation service.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DynStringPtr.h"

class EngineDocument;
class FormFieldNode;
class FormFieldTree;
class LinkAction;
class PageAnnotation;
class PDFValue;
class XKvFDFWriter;
class XTavroIncrementalWriter;

namespace tavro {
class FormAnnotService;
class FormUpdateEditor;
}  // namespace tavro

class CFormModel {
public:
    // annotService is required by every operation that changes the document.
    explicit CFormModel(tavro::FormAnnotService *annotService);
    ~CFormModel();
    CFormModel(const CFormModel &) = delete;
    CFormModel &operator=(const CFormModel &) = delete;

    int Load(EngineDocument *doc, tavro::FormUpdateEditor *editor);
    void Release();

    // Field list queries.
    int GetFieldCount() const;
    const DynString *GetFieldName(int n) const;
    const DynString *GetFieldType(int n) const;
    int32_t GetFieldFlags(int n) const;
    int FindFieldByObjNum(int32_t num) const;
    int FindFieldByWidget(int32_t num) const;
    int FindFieldByName(const char16_t *name) const;
    int GetWidgetCount(int n) const;
    int FindWidgetIndex(int n, int32_t num) const;
    int GetWidgetPage(int n, int m) const;
    int32_t GetWidgetObjNum(int n, int m) const;
    LinkAction *GetFieldAction(int n, const char *trigger) const;

    // Entry readers; each string result is the caller's.
    tavro::DynStringPtr GetFieldValue(int n);
    tavro::DynStringPtr GetFieldString(int n, const char *key);
    double GetFieldNumber(int n, const char *key, double defaultValue);
    int GetFieldBool(int n, const char *key);
    tavro::DynStringPtr GetScoreFormat(int n);
    int GetMaxLen(int n);
    int GetTopIndex(int n);
    int GetCalculationOrder(int32_t *numbers, int capacity);
    int IsFieldHidden(int n) const;
    int IsSignatureSigned(int n);
    tavro::DynStringPtr GetSignatureFilter(int n);
    tavro::DynStringPtr GetSignatureSubFilter(int n);
    int32_t GetButtonIcon(int n, int unused, const char *key);
    int GetLineWidgetInfo(int n, int k, double *a, double *b, double *c, double *d);
    int GetQuizAreas(const char16_t *group, int *out, int capacity);

    // Buttons.
    int IsBoxChecked(int n, int m);
    int CheckBox(int n, int m, int on);
    tavro::DynStringPtr GetWidgetExportValue(int n, int m);
    int GetCheckStyle(int n, int m);
    int SetButtonIcon(int n, int m, int32_t imageNum, const char *key);
    // Widget m of a push button shows the image object (0 or less: none) as
    // its icon, the caption hidden; the annotation service's result.
    int SetImageFieldImage(int n, int m, int32_t imageNum, const char *sourcePath);
    // The image widget m of a push button shows (0 for none), and forgets
    // it, so that the next SetImageFieldImage keeps that image's object (an
    // undo step shows it again).
    int32_t ForgetFieldImage(int n, int m);

    // Widget colours (kind 1 the fill MK BG, 2 the text colour of DA, any
    // other the border MK BC), R, G, B in 0..1 and a negative red for none.
    // Setting writes every widget and builds it again; 1 when one changed.
    int SetFieldColor(int n, int kind, const double *rgb);
    // Widget 0's colour; false without widgets or colour.
    bool GetFieldColor(int n, int kind, double *rgb);

    // Choice fields.
    int GetOptionCount(int n) const;
    tavro::DynStringPtr GetOptionDisplay(int n, int k) const;
    tavro::DynStringPtr GetOptionExport(int n, int k) const;
    int GetSelectedIndices(int n, int32_t *indices, int capacity);
    int GetSelectedIndex(int n);
    int SetSelectedIndices(int n, const int32_t *indices, int count, int topIndex);
    int SetSelectedIndex(int n, int k);
    int DeleteOption(int n, int k);
    int InsertOption(int n, const char16_t *display, const char16_t *exportText, int position);
    int SetOptions(int n, int count, const char16_t *const *first, const char16_t *const *second);

    // Setters and structure.
    int SetFieldValue(int n, const char16_t *text);
    int SetWidgetDisplayText(int n, int m, const char16_t *text, int mode);
    // (name, value) text strings.
    int SetValuesByName(const std::vector<std::pair<const DynString *, const DynString *>> &pairs);
    int SetFieldFlags(int n, int32_t flags);
    int SetFieldHidden(int n, int hide);
    int RemoveFieldOfWidget(int32_t widgetNum);
    int UnlinkFieldObject(int32_t num, int32_t gen, const PDFValue *parent);

    int ExportToFdf(XKvFDFWriter *writer);
    int FlattenAllFields();

private:
    struct Field;
    class DocLock;

    Field *field(int n) const;
    PageAnnotation *widget(int n, int m) const;
    // The field's dictionary as the document shows it, into out.
    PDFValue *fetchField(const Field *f, PDFValue *out) const;
    // The writer's copy of the field's dictionary, or null.
    PDFValue *editField(const Field *f);
    bool canChange() const;
    bool isCheckable(const Field *f) const;
    bool isPassword(const Field *f) const;
    bool isPushButton(const Field *f) const;
    // Record, build (state -1), write AP, record.
    void rebuildWidget(Field *f, int m);
    // Whether the field's value is text already (both absent counts).
    bool sameValue(Field *f, const char16_t *text);
    void rebuildAll(Field *f);
    // AS of widget m to state (or "Off"), writing the widget's generated
    // appearances first when the file holds none of its own.
    void setWidgetState(Field *f, int m, const char *state);
    void prepareAppearances(Field *f);
    tavro::DynStringPtr signatureName(int n, const char *key);
    int editOptions(int n, int op, int k, const char16_t *display, const char16_t *exportText, int position, int count,
                    const char16_t *const *first, const char16_t *const *second);
    // The fields of the tree that have widgets.
    void collectFields();
    int flattenPageWidgets(int page, const std::vector<PageAnnotation *> &list);
    void dropWidget(PageAnnotation *w);

    tavro::FormAnnotService *annotService;
    EngineDocument *document = nullptr;
    tavro::FormUpdateEditor *updateEditor = nullptr;
    XTavroIncrementalWriter *writer = nullptr;
    std::unique_ptr<FormFieldTree> tree;
    std::vector<std::unique_ptr<Field>> fields;
    int32_t zapfDingbatsPresent = 1;
};

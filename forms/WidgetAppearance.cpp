#include "forms/WidgetAppearance.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DynStringPtr.h"
#include "core/MemStream.h"
#include "document/AnnotAppearanceEditor.h"
#include "document/CFontManager.h"
#include "document/FieldFlags.h"
#include "document/FormFieldTree.h"
#include "document/PageAnnotation.h"
#include "forms/FormServices.h"
#include "forms/FormText.h"

namespace tavro {
namespace {

// Appearance builds for the form model: streams stay in memory (the widget's
// held appearances, written into AP only when the annotation service
// refreshes the widget), text goes through the update editor's fonts.
class HeldAppearanceEditor : public AnnotAppearanceEditor {
public:
    explicit HeldAppearanceEditor(CFontManager *fontsA) : fonts(fontsA) {}

    bool newStream(PDFValue dict, const DynString &content, bool compress, PDFValue *out) override {
        (void)compress;
        const int length = content.getLength();
        char *bytes = static_cast<char *>(std::malloc(size_t(length) + 1));
        if (!bytes) {
            dict.clear();
            return false;
        }
        std::memcpy(bytes, content.getCString(), size_t(length));
        out->initStream(new MemStream(bytes, 0, length, dict, true));
        return true;
    }
    bool makeIndirect(const PDFValue &stream, PDFValue *out) override {
        (void)stream;
        (void)out;
        return false;
    }
    CFontManager *GetFontManager() override { return fonts; }

private:
    CFontManager *fonts;
};

// The widget's builder state set for one build and put back after it: the
// editor (the widget keeps the last one it was given, which must not
// outlive this call) and the text shown instead of the value.
class BuildScope {
public:
    BuildScope(PageAnnotation *widgetA, const WidgetText &shown) : widget(widgetA) {
        savedEditor = widget->updateEditor;
        savedValue = std::move(widget->pendingValue);
        savedMode = widget->pendingValueMode;
        widget->pendingValue.reset(shown.haveText ? MakeUcs2TextString(shown.text) : nullptr);
        widget->pendingValueMode = shown.haveText && shown.red ? 1 : 0;
    }
    ~BuildScope() {
        widget->updateEditor = savedEditor;
        widget->pendingValue = std::move(savedValue);
        widget->pendingValueMode = savedMode;
    }
    BuildScope(const BuildScope &) = delete;
    BuildScope &operator=(const BuildScope &) = delete;

private:
    PageAnnotation *widget;
    AnnotAppearanceEditor *savedEditor;
    tavro::DynStringPtr savedValue;
    int savedMode;
};

}  // namespace

WidgetText ShownWidgetText(const PageAnnotation *widget, bool password, const std::u16string &secret) {
    WidgetText shown;
    if (password) {
        shown.text.assign(secret.size(), u'*');
        shown.haveText = true;
    } else if (widget->pendingValue) {
        shown.text = TextStringToU16(widget->pendingValue.get());
        shown.haveText = true;
        shown.red = widget->pendingValueMode != 0;
    }
    return shown;
}

int BuildWidgetAppearance(PageAnnotation *widget, FormUpdateEditor *editor, const PDFValue *fieldDict,
                          const PDFValue *widgetDict, const PDFValue *acroForm, int state, const WidgetText &shown) {
    if (!widget || !fieldDict || !fieldDict->isDict() || !widgetDict || !widgetDict->isDict()) return 0;
    ScopedValue ft, ff;
    LookupInheritedEntry(fieldDict, nullptr, "FT", &ft);
    LookupInheritedEntry(fieldDict, nullptr, "Ff", &ff);
    const int32_t flags = ff->isInt() ? ff->getInt() : 0;
    const bool checkable = ft->isName("Btn") && !(flags & tavro::kFfPushButton);
    if (!checkable && !ft->isName("Tx") && !ft->isName("Ch") && !ft->isName("Btn") && !ft->isName("Pen")) return 0;
    CFontManager *fonts = editor ? editor->GetFontManager() : nullptr;
    // Without fonts the text would be left out: the file's appearance stays.
    if (!checkable && !fonts && !ft->isName("Pen")) return 0;

    // The builder reads a choice field's own options; a kid field shows
    // those of the parent it inherits them from.
    ScopedValue field;
    if (ft->isName("Ch") && !fieldDict->getDict()->hasKey("Opt")) {
        PDFValue inherited;
        LookupInheritedEntry(fieldDict, nullptr, "Opt", &inherited);
        fieldDict->copyTo(&field.get());
        if (inherited.isArray())
            field->getDict()->set("Opt", inherited);
        else
            inherited.clear();
    }
    const PDFDict *fieldEntries = field->isDict() ? field->getDict() : fieldDict->getDict();

    HeldAppearanceEditor held(fonts);
    BuildScope scope(widget, shown);
    const PDFDict *acroFormDict = acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr;
    auto build = [&](int target) {
        widget->buildWidgetAppearance(fieldEntries, widgetDict->getDict(), acroFormDict, &held, target);
    };
    if (checkable && state < 0) {
        build(1);
        build(0);
    }
    build(state);
    widget->dropAppearanceForm();
    return 1;
}

}  // namespace tavro

#pragma once
// The writer of Forms Data Format files: a one-object FDF document parsed
// from a fixed template, to which callers add field values (a name tree
// under /Fields) and annotation objects (under /Annots), written with the
// file name and the two identifiers of the PDF they belong to and without
// a cross-reference table. The file is written through the PDF writer's
// atomic replace, so a failure leaves no partial file behind.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "writer/XTavroWriter.h"

class FdfFile;
class PDFArray;
class PDFDict;

class XPDObjFDFCatalog : public XPDObj {
public:
    void Write(XBuffer *buffer) override;
    std::string originalId;
    std::string modifiedId;
};

class XKvFDFWriter : public XTavroWriter {
public:
    // tempFolder: UTF-8, may be null or empty.
    explicit XKvFDFWriter(const char *tempFolder);
    ~XKvFDFWriter() override;

    int NumberObjects() override;
    int Write() override;
    int CollectObjects() override;
    int WriteHeader() override;
    int WriteObjects(int64_t *lastOffset) override;
    int WriteXRefTable() override;
    int WriteTrailer(int64_t offset) override;
    XPDObj *NewObject() override;

    // Resets, keeps the parsed document; 18 when null, 3 when
    // not ok, else CollectObjects.
    int AttachFdfDocument(std::unique_ptr<FdfFile> fdf);
    std::unique_ptr<FdfFile> DetachFdfDocument();
    FdfFile *getParsedTemplate() const { return parsed.get(); }
    // Whether the template parsed (callers discard the writer otherwise).
    bool isOk() const;

    void SetOriginalId(const char *text) {
        originalId = text ? text : "";
        haveOriginal = text != nullptr;
    }
    void SetModifiedId(const char *text) {
        modifiedId = text ? text : "";
        haveModified = text != nullptr;
    }
    void SetFileName(const char16_t *name);
    PDFDict *GetFdfDict();
    int AddField(const char16_t *name, const char16_t *value);
    // annotation: a dictionary value (copied); the new object or null.
    XPDObj *AddAnnotation(const PDFValue *annotation);

    static constexpr int kTemplateLength = 87;

private:
    int BuildFromTemplate();
    // The node for the dotted name under array, made when missing.
    PDFDict *FindOrAddFieldNode(PDFValue *array, std::u16string name, int depth);
    void ResetFdf();

    std::unique_ptr<FdfFile> parsed;
    double fdfVersion = 1.4;
    XPDObjFDFCatalog *catalog = nullptr;
    std::string originalId, modifiedId;
    bool haveOriginal = false, haveModified = false;
    std::string fdfTempFolder;
    int32_t nextFdfNumber = 1;
    // The numbers of the parsed objects, ascending.
    std::vector<int32_t> takenNumbers;
    int32_t objectCount = 0;
};

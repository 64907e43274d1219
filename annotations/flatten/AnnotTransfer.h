#pragma once
// Annotations carried between documents as FDF: exported with their
// pop-ups and replies (replies name their parent by NM), and imported
// onto the pages they name, updating an annotation of the same NM.
#include <functional>
#include <vector>

class FdfFile;
class PageAnnotation;
class PageAnnotEditor;
class PDFValue;
class XKvFDFWriter;
class XRefTable;
struct FdfAnnot;

// What a deep copy makes of a reference at a nesting depth: true with *out
// set, false for null. A policy that copies what the reference names goes
// on with CopyObjectDeep at depth + 1, so loops end at the depth bound.
using CopyRefPolicy = std::function<bool(const PDFValue &ref, PDFValue *out, int depth)>;

// A copy of a direct value for another document: arrays and dictionaries
// rebuilt (entries whose copy is null left out), references as the policy
// makes them (null without one), streams and writer objects null, every
// other value as it is; null below a nesting depth of 32.
PDFValue *CopyObjectDeep(const PDFValue &value, XRefTable *target, PDFValue *out, const CopyRefPolicy &ref = {},
                         int depth = 0);

// The listed annotations (with their pop-ups and replies, each once) into
// the FDF writer; the number of FDF annotation objects added. lock: take
// the document lock.
int ExportAnnots(PageAnnotEditor &editor, const std::vector<PageAnnotation *> &annots, XKvFDFWriter *writer, int lock);
// Every markup annotation of the document.
int ExportAnnotsOfTypes(PageAnnotEditor &editor, XKvFDFWriter *writer);
int ExportAllAnnots(PageAnnotEditor &editor, XKvFDFWriter *writer);

// One FDF annotation onto its page (insertPosition -1: after the last);
// the object number of the annotation made or updated, 0 when none.
int ImportAnnot(PageAnnotEditor &editor, const FdfFile &fdf, const FdfAnnot &record, int insertPosition);
// Every annotation of the FDF file, parents before their pop-ups and
// replies; the number imported.
int ImportAnnots(PageAnnotEditor &editor, const FdfFile *fdf);

// Images and form XObjects in the content rewriter, and the resources that
// name them: image XObjects are painted again by name with their visible
// part and redaction quads recorded, inline images are written again
// decoded (covered pixels cleared), changed forms become new forms, and
// resource entries nothing uses any more are removed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "content/GfxDrawState.h"
#include "content/GfxXObject.h"
#include "content/ImageColorLookup.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "geometry/TriangleSpanner.h"
#include "pageedit/rewrite/RedactImage.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

namespace {

// Most bytes of one decoded inline image row, and of a whole inline image:
// inline images are small by definition; a larger size is a damaged file.
constexpr int64_t kMaxInlineImageBytes = int64_t(64) << 20;

std::string NameText(const std::string &name) {
    XBuffer b;
    b.InitMemory(64, 64);
    WriteName(&b, name.c_str());
    return std::string(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength()));
}

bool BoxesTouch(const TBox &a, const TBox &b) { return !(a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1); }

// A dictionary value over a stream's dictionary (one more reference; the
// caller clears it).
PDFValue DictOfStream(const PDFValue &stream) {
    PDFValue dict;
    PDFDict *d = stream.getStream()->getDict();
    d->addRef();
    dict.initDictTake(d);
    return dict;
}

}  // namespace

// ---------------------------------------------------------------------------
// Image XObjects

void XObjScanOutputDev::recordImageQuads(ScannedXObject *record, GfxDrawState *state) {
    double inv[6];
    if (redactionQuads.empty() || !InvertMatrix(state->getCTM(), inv)) return;
    const TBox dev = UnitSquareDeviceBox(state);
    for (const TQuad &q : redactionQuads) {
        if (!BoxesTouch(QuadBounds(q), dev)) continue;
        const TQuad unit = q.Transformed(inv);
        if (QuadOverlaps(unit, TBox(0, 0, 1, 1))) record->quads.push_back(unit);
    }
}

bool XObjScanOutputDev::placementMeetsQuads(GfxDrawState *state) const {
    double inv[6];
    if (redactionQuads.empty() || !InvertMatrix(state->getCTM(), inv)) return false;
    const TBox dev = UnitSquareDeviceBox(state);
    for (const TQuad &q : redactionQuads)
        if (BoxesTouch(QuadBounds(q), dev) && QuadOverlaps(q.Transformed(inv), TBox(0, 0, 1, 1))) return true;
    return false;
}

void XObjScanOutputDev::recordUsedArea(ScannedXObject *record, GfxDrawState *state) {
    double inv[6];
    if (!InvertMatrix(state->getCTM(), inv)) return;
    TBox used =
        TransformBox(TBox(state->clipXMin - 1, state->clipYMin - 1, state->clipXMax + 1, state->clipYMax + 1), inv);
    used.x0 = std::fmax(used.x0, 0);
    used.y0 = std::fmax(used.y0, 0);
    used.x1 = std::fmin(used.x1, 1);
    used.y1 = std::fmin(used.y1, 1);
    if (used.x1 - used.x0 <= 0 || used.y1 - used.y0 <= 0) return;
    if (record->usedAreaCount == 0)
        record->usedBox = used;
    else
        record->usedBox.Union(used);
    ++record->usedAreaCount;
}

void XObjScanOutputDev::paintImageXObject(GfxDrawState *state, GfxXObject *xobject) {
    auto *image = static_cast<GfxImageXObject *>(xobject);
    if (image->getMembership() && !image->getMembership()->isVisible()) {
        if (measureOnly) ++hiddenObjects;
        return;
    }
    ScannedXObject *record = xobjectUse ? FindScanned(*xobjectUse, image->getCacheKey().num) : nullptr;
    if (measureOnly) {
        if (record && !redactionQuads.empty() && patternDepth <= 0)
            ++(placementMeetsQuads(state) ? record->placementsInAreas : record->placementsOutside);
        return;
    }
    std::string name = level().doName;
    const auto split = splitImages.find(image->getCacheKey().num);
    if (split != splitImages.end() && patternDepth <= 0 && placementMeetsQuads(state)) {
        // This placement draws the page's own copy, which alone loses the
        // samples under the quads; the level names it.
        record = split->second.record;
        name = split->second.name;
        auto &added = level().newXObjects;
        if (std::none_of(added.begin(), added.end(), [&](const auto &e) { return e.first == name; }))
            added.emplace_back(name, split->second.copy);
        level().changed = 1;
    }
    const size_t quadsBefore = record ? record->quads.size() : 0;
    if (record) {
        recordImageQuads(record, state);
        ++record->useCount;
        if (GfxImageXObject *mask = image->getMaskImage()) {
            if (ScannedXObject *m = FindScanned(*xobjectUse, mask->getCacheKey().num)) ++m->useCount;
        }
    }
    if (patternDepth > 0) return;
    if (rewriting) {
        level().out += NameText(name) + " Do\n";
        countPaint();
    }
    if (!record) return;
    recordUsedArea(record, state);
    const bool touched = record->quads.size() > quadsBefore;
    const TBox &u = record->usedBox;
    if (!record->colorLookup && (touched || u.x1 - u.x0 < 1 || u.y1 - u.y0 < 1) && !image->isImageMask()) {
        GfxImageXObject *mask = image->hasSoftMask() ? image->getMaskImage() : nullptr;
        record->takeLookups(image->getColorLookup(), mask ? mask->getColorLookup() : nullptr);
    }
}

// ---------------------------------------------------------------------------
// Inline images

void XObjScanOutputDev::writeInlineImage(GfxDrawState *state, PDFValue *stream, int rowBytes, int height, int width,
                                         int bitsPerPixel, bool mask) {
    std::string &out = level().out;
    // Covered pixels, as row spans of the quads' triangles.
    std::vector<TriangleSpanner> triangles;
    double inv[6];
    if (!textOnly && !redactionQuads.empty() && InvertMatrix(state->getCTM(), inv)) {
        const TBox dev = UnitSquareDeviceBox(state);
        std::vector<TQuad> unitQuads;
        for (const TQuad &q : redactionQuads) {
            if (!BoxesTouch(QuadBounds(q), dev)) continue;
            const TQuad unit = q.Transformed(inv);
            if (QuadOverlaps(unit, TBox(0, 0, 1, 1))) unitQuads.push_back(unit);
        }
        triangles = tavro::QuadTriangles(unitQuads, width, height);
    }
    out += "BI\n";
    PDFDict *dict = stream->getStream()->getDict();
    XPDObj serializer;
    serializer.document = document;
    for (int i = 0; dict && i < dict->getLength(); ++i) {
        const char *key = dict->getKey(i);
        if (!key || !*key || !strcmp(key, "Filter") || !strcmp(key, "F") || !strcmp(key, "DecodeParms") ||
            !strcmp(key, "DP") || !strcmp(key, "Length") || !strcmp(key, "L") || !strcmp(key, "Inline"))
            continue;
        XBuffer b;
        b.InitMemory(128, 1024);
        WriteName(&b, key);
        serializer.WriteValue(&b, dict->getValueAt(i), true);
        if (b.getStatus() == 0) out.append(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength()));
        out += '\n';
    }
    out += "ID\n";
    Stream *s = stream->getStream();
    s->rewind();
    std::vector<char> row(static_cast<size_t>(rowBytes));
    for (int j = 0; j < height; ++j) {
        const int got = s->readBlock(row.data(), rowBytes);
        if (got < rowBytes) std::fill(row.begin() + std::max(0, got), row.end(), 0);
        for (const TriangleSpanner &t : triangles) {
            int32_t xa = 0, xb = -1;
            if (!t.GetSpan(j, &xa, &xb)) continue;
            xa = std::clamp<int32_t>(xa, 0, width);
            const int32_t end = std::clamp<int32_t>(xb + 1, 0, width);
            if (xa >= end) continue;
            // Pixel by pixel, so that no covered sample survives in a byte
            // shared with uncovered ones.
            for (int32_t x = xa; x < end; ++x) {
                const int64_t bit = int64_t(x) * bitsPerPixel;
                for (int k = 0; k < bitsPerPixel; ++k) {
                    const int64_t at = bit + k;
                    row[size_t(at / 8)] = char(uint8_t(row[size_t(at / 8)]) & ~(0x80 >> (at % 8)));
                }
            }
        }
        out.append(row.data(), size_t(rowBytes));
    }
    s->close();
    (void)mask;
    out += "\nEI\n";
    countPaint();
}

void XObjScanOutputDev::paintImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                   ImageColorLookup *colors, const int32_t *, bool inlineImage) {
    if (!inlineImage || !stream || !stream->isStream()) return;
    if (patternDepth > 0 || measureOnly || !rewriting) {
        if (!measureOnly) isObjectVisible(0, 0, 1, 1, 2, nullptr, state, nullptr);
        return;
    }
    if (!isObjectVisible(0, 0, 1, 1, 2, nullptr, state, nullptr) || !colors) return;
    const int bpp = colors->getComponentCount() * colors->getBits();
    const int64_t rowBytes = (int64_t(width) * bpp + 7) / 8;
    if (width <= 0 || height <= 0 || bpp <= 0 || rowBytes * height > kMaxInlineImageBytes) return;
    writeInlineImage(state, stream, int(rowBytes), height, width, bpp, false);
}

void XObjScanOutputDev::paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool,
                                       bool inlineImage) {
    if (!inlineImage || !stream || !stream->isStream()) return;
    if (patternDepth > 0 || measureOnly || !rewriting) return;
    if (!isObjectVisible(0, 0, 1, 1, 2, nullptr, state, nullptr)) return;
    const int64_t rowBytes = (int64_t(width) + 7) / 8;
    if (width <= 0 || height <= 0 || rowBytes * height > kMaxInlineImageBytes) return;
    writeInlineImage(state, stream, int(rowBytes), height, width, 1, true);
}

// ---------------------------------------------------------------------------
// Forms

void XObjScanOutputDev::beginFormXObject(GfxDrawState *, PDFValue *form, const double *, const double *, bool outside) {
    // Soft-mask groups and appearances drawn with the page are passed
    // through untouched, like pattern cells.
    if (outside) ++patternDepth;
    const bool push = !measureOnly && !outside && patternDepth <= 0;
    formLevelPushed.push_back(push);
    if (push) pushFormLevel(form);
}

void XObjScanOutputDev::pushFormLevel(PDFValue *form) {
    closeTextRun();
    auto child = std::make_unique<RewriteFormState>();
    // A form may show text in the font set before it.
    child->fontName = level().fontName;
    child->outerTextObjectWritten = textObjectWritten;
    child->outerFontPending = fontPending;
    child->outerLastRunX = lastRunX;
    child->outerLastRunY = lastRunY;
    textObjectWritten = 0;
    fontPending = 1;
    lastRunX = lastRunY = 0;
    // A form without resources of its own uses those of what draws it.
    level().properties.copyTo(&child->properties);
    level().extGStates.copyTo(&child->extGStates);
    formStack.push_back(std::move(child));
    if (form) {
        tavro::ScopedValue value;
        form->resolve(document->getXRef(), &value);
        if (value->isStream()) {
            PDFValue dict = DictOfStream(value.get());
            collectXObjectNames(dict, level().xobjectNames);
            tavro::ScopedValue resources;
            dict.dictGetResolved("Resources", &resources);
            if (resources->isDict()) TakeResourceDicts(&resources.get(), level());
            dict.clear();
        }
    }
}

std::unique_ptr<RewriteFormState> XObjScanOutputDev::popFormLevel() {
    if (rewriting) {
        closeTextRun();
        closeOpenText();
        closeOpenGroups();
        pendingClip.clear();
    }
    std::unique_ptr<RewriteFormState> child = std::move(formStack.back());
    formStack.pop_back();
    textObjectWritten = child->outerTextObjectWritten;
    lastRunX = child->outerLastRunX;
    lastRunY = child->outerLastRunY;
    // The form's Tf does not hold for the page's text after it.
    fontPending = 1;
    return child;
}

XPDObj *XObjScanOutputDev::writeChangedForm(const PDFValue &form, RewriteFormState &child) {
    tavro::ScopedValue value;
    form.resolve(document->getXRef(), &value);
    if (!value->isStream() || !updateEditor) return nullptr;
    static const CDocUpdateEditor::SkipKeys kSkip = {"Filter", "DecodeParms", "Length", "DL"};
    PDFValue source = DictOfStream(value.get());
    PDFValue dict;
    updateEditor->CopyValue(source, &dict, &kSkip);
    source.clear();
    pruneResourcesOf(&dict, child);
    std::unique_ptr<CEncoder> chain = updateEditor->NewStreamEncoder(dict, true);
    if (!chain) return nullptr;
    const std::string &out = child.out;
    if (chain->Put(reinterpret_cast<const uint8_t *>(out.data()), int(out.size())) != int(out.size())) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    Stream *stream = updateEditor->CloseStreamEncoder(std::move(chain));
    if (!stream) return nullptr;
    XPDObj *obj = writer->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return obj;
}

void XObjScanOutputDev::endFormXObject(GfxDrawState *, PDFValue *form, bool outside) {
    const bool pushed = !formLevelPushed.empty() && formLevelPushed.back();
    if (!formLevelPushed.empty()) formLevelPushed.pop_back();
    if (outside) {
        --patternDepth;
        return;
    }
    if (!pushed) return;
    std::unique_ptr<RewriteFormState> child = popFormLevel();
    if (!form || !form->isReference()) return;
    const int32_t num = form->getRefNum();
    XPDObj *made = nullptr;
    bool failed = false;
    if (rewriting) {
        if (child->changed && !child->out.empty()) {
            made = writeChangedForm(*form, *child);
            failed = made == nullptr;
        }
    } else {
        tavro::ScopedValue value;
        form->resolve(document->getXRef(), &value);
        if (value->isStream()) {
            PDFValue dict = DictOfStream(value.get());
            const int prunable = countPrunableResources(dict);
            dict.clear();
            if (prunable > 0 && form->isRef()) {
                if (XPDObj *edited = writer->EditObject(form->getRefNum(), form->getRefGen())) {
                    if (edited->value.isStream()) {
                        PDFValue d = DictOfStream(edited->value);
                        pruneResourcesOf(&d, *child);
                        d.clear();
                    }
                }
            }
        }
    }
    if (failed) {
        // The form stays as it was (and is painted as before); the run
        // reports that it could not write it.
        writeFailedPage = writeFailedPage ? writeFailedPage : pageNumber;
        child->changed = 0;
    }
    if (rewriting) {
        if (child->changed && !made) {
            level().changed = 1;
            return;
        }
        if (made) {
            AddScanned(*xobjectUse, made->srcNum, 0, 0);
            std::string name = "Fm" + std::to_string(made->srcNum);
            for (int k = 1; level().xobjectNames.count(name); ++k)
                name = "Fm" + std::to_string(made->srcNum) + "_" + std::to_string(k);
            level().xobjectNames[name] = made->srcNum;
            level().newXObjects.emplace_back(name, made);
            level().doName = name;
            level().changed = 1;
        }
        level().out += NameText(level().doName) + " Do\n";
        countPaint();
    }
    if (xobjectUse) {
        if (ScannedXObject *r = FindScanned(*xobjectUse, made ? made->srcNum : num)) ++r->useCount;
    }
}

// ---------------------------------------------------------------------------
// Soft masks

void XObjScanOutputDev::beginSoftMaskGroup(GfxDrawState *state, PDFValue *group, const double *matrix,
                                           const double *box) {
    // A mask whose group meets a redaction quad is rewritten without what
    // lies under it (a picture or text used as a mask is content all the
    // same); other masks pass through untouched.
    bool rewrite = group && rewriting && !measureOnly && patternDepth <= 0 && level().gsLinePos != std::string::npos;
    if (rewrite) {
        TBox groupBox(box[0], box[1], box[2], box[3]);
        rewrite = !quadsMeeting(state, TransformBox(groupBox, matrix)).empty();
    }
    softMaskLevelPushed.push_back(rewrite);
    if (!rewrite) {
        ++patternDepth;
        return;
    }
    pushFormLevel(group);
}

void XObjScanOutputDev::endSoftMaskGroup(GfxDrawState *, PDFValue *group) {
    const bool pushed = !softMaskLevelPushed.empty() && softMaskLevelPushed.back();
    if (!softMaskLevelPushed.empty()) softMaskLevelPushed.pop_back();
    if (!pushed) {
        --patternDepth;
        return;
    }
    std::unique_ptr<RewriteFormState> child = popFormLevel();
    if (!child->changed) return;
    RewriteFormState &owner = level();
    XPDObj *form = writeChangedForm(*group, *child);
    XPDObj *state = form ? newMaskingState(owner, form) : nullptr;
    // The "gs" line is the last one written at this level: the mask is
    // drawn while it runs.
    const size_t lineStart = owner.gsLinePos;
    const bool lineIsLast = lineStart < owner.out.size() && owner.out.find('\n', lineStart) == owner.out.size() - 1;
    if (!state || !lineIsLast) {
        // The mask stays as it was; the run reports that it could not be
        // rewritten.
        writeFailedPage = writeFailedPage ? writeFailedPage : pageNumber;
        return;
    }
    std::string name = "GS" + std::to_string(state->srcNum);
    for (int k = 1; ExtGStateNameTaken(owner, name); ++k)
        name = "GS" + std::to_string(state->srcNum) + "_" + std::to_string(k);
    owner.newExtGStates.emplace_back(name, state);
    --owner.extGStateUses[owner.gsName];
    owner.out.resize(lineStart);
    owner.out += NameText(name) + " gs\n";
    owner.gsLinePos = lineStart;
    owner.changed = 1;
}

bool XObjScanOutputDev::ExtGStateNameTaken(const RewriteFormState &owner, const std::string &name) {
    if (owner.extGStates.isDict() && owner.extGStates.getDict()->hasKey(name.c_str())) return true;
    for (const auto &entry : owner.newExtGStates)
        if (entry.first == name) return true;
    return false;
}

XPDObj *XObjScanOutputDev::newMaskingState(RewriteFormState &owner, XPDObj *form) {
    if (!owner.extGStates.isDict() || !updateEditor) return nullptr;
    tavro::ScopedValue source, mask;
    owner.extGStates.dictGetResolved(owner.gsName.c_str(), &source);
    if (!source->isDict()) return nullptr;
    source->dictGetResolved("SMask", &mask);
    if (!mask->isDict()) return nullptr;
    PDFValue stateCopy, maskCopy, ref;
    updateEditor->CopyValue(source.get(), &stateCopy, nullptr);
    updateEditor->CopyValue(mask.get(), &maskCopy, nullptr);
    maskCopy.getDict()->set("G", *ref.initXPDObj(form));
    stateCopy.getDict()->set("SMask", maskCopy);
    XPDObj *obj = writer->NewObject();
    obj->SetValue(stateCopy);
    return obj;
}

// ---------------------------------------------------------------------------
// Resources

namespace {

// The object number a resource entry names, or 0.
int32_t EntryNumber(const PDFValue &v) { return v.isReference() ? v.getRefNum() : 0; }

bool Unused(ScannedXObjectTable *table, const PDFValue &v) {
    if (!table) return false;
    const int32_t num = EntryNumber(v);
    if (num == 0) return false;
    ScannedXObject *r = FindScanned(*table, num);
    return r && r->useCount < 1;
}

}  // namespace

int XObjScanOutputDev::collectXObjectNames(const PDFValue &dict, std::unordered_map<std::string, int32_t> &names) {
    XRefTable *xref = document->getXRef();
    tavro::ScopedValue resources, xobjects;
    dict.dictGetResolved("Resources", &resources);
    if (!resources->isDict()) return 0;
    resources->dictGetResolved("XObject", &xobjects);
    if (!xobjects->isDict()) return 0;
    int n = 0;
    PDFDict *d = xobjects->getDict();
    for (int i = 0; i < d->getLength(); ++i) {
        const PDFValue &v = d->getValueAt(i);
        if (!v.isReference()) continue;
        names[d->getKey(i)] = v.getRefNum();
        ++n;
    }
    (void)xref;
    return n;
}

int XObjScanOutputDev::countPrunableResources(const PDFValue &dict) {
    tavro::ScopedValue resources, fonts, xobjects;
    dict.dictGetResolved("Resources", &resources);
    if (!resources->isDict()) return 0;
    int n = int(level().newXObjects.size() + level().newExtGStates.size());
    resources->dictGetResolved("Font", &fonts);
    for (int i = 0; fonts->isDict() && i < fonts->getDict()->getLength(); ++i)
        n += Unused(fontUse, fonts->getDict()->getValueAt(i));
    resources->dictGetResolved("XObject", &xobjects);
    for (int i = 0; xobjects->isDict() && i < xobjects->getDict()->getLength(); ++i)
        n += Unused(xobjectUse, xobjects->getDict()->getValueAt(i));
    return n;
}

int XObjScanOutputDev::pruneResources(PDFValue *dict) { return pruneResourcesOf(dict, level()); }

int XObjScanOutputDev::pruneResourcesOf(PDFValue *dict, RewriteFormState &owner) {
    if (!dict->isDict() || !updateEditor) return 0;
    tavro::ScopedValue resolved;
    dict->dictGetResolved("Resources", &resolved);
    if (!resolved->isDict()) return 0;
    // A copy: a Resources object that other pages share stays as it is.
    PDFValue resources;
    updateEditor->CopyValue(resolved.get(), &resources, nullptr);
    int changes = 0;
    using NewEntries = std::vector<std::pair<std::string, XPDObj *>>;
    using UnusedTest = std::function<bool(const char *name, const PDFValue &value)>;
    auto prune = [&](const char *key, const UnusedTest &unused, const NewEntries *added) {
        tavro::ScopedValue sub;
        resources.dictGetResolved(key, &sub);
        if (!sub->isDict()) {
            if (!added || added->empty()) return;
            sub->initDict(document->getXRef());
        }
        PDFValue copy;
        updateEditor->CopyValue(sub.get(), &copy, nullptr);
        PDFDict *d = copy.getDict();
        int local = 0;
        for (int i = d->getLength() - 1; i >= 0; --i) {
            if (unused(d->getKey(i), d->getValueAt(i))) {
                const std::string name = d->getKey(i);
                d->remove(name.c_str());
                ++local;
            }
        }
        if (added) {
            for (auto &entry : *added) {
                PDFValue ref;
                d->set(entry.first.c_str(), *ref.initXPDObj(entry.second));
                ++local;
            }
        }
        if (local > 0)
            resources.getDict()->set(key, copy);
        else
            copy.clear();
        changes += local;
    };
    prune(
        "Font", [&](const char *, const PDFValue &v) { return Unused(fontUse, v); }, nullptr);
    prune(
        "XObject", [&](const char *, const PDFValue &v) { return Unused(xobjectUse, v); }, &owner.newXObjects);
    // A state whose soft mask was rewritten leaves when no "gs" line of the
    // level names it any more (its old mask would stay in the file).
    prune(
        "ExtGState",
        [&](const char *name, const PDFValue &) {
            const auto it = owner.extGStateUses.find(name);
            return it != owner.extGStateUses.end() && it->second <= 0;
        },
        &owner.newExtGStates);
    // Property lists now written inline (without what they lost) leave the
    // resources, with the replacement texts they hold.
    if (!owner.inlinedProperties.empty()) {
        tavro::ScopedValue sub;
        resources.dictGetResolved("Properties", &sub);
        if (sub->isDict()) {
            PDFValue copy;
            updateEditor->CopyValue(sub.get(), &copy, nullptr);
            for (const std::string &name : owner.inlinedProperties) copy.getDict()->remove(name.c_str());
            resources.getDict()->set("Properties", copy);
            changes += int(owner.inlinedProperties.size());
        }
    }
    if (changes > 0)
        dict->getDict()->set("Resources", resources);
    else
        resources.clear();
    return changes;
}

#include "annotations/load/AnnotWriter.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "annotations/load/AnnotEntries.h"
#include "annotations/load/AnnotLoader.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpGraphics.h"
#include "talk/Talk.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {

constexpr double kPercent = 100.0;
constexpr int kFullTurn = 360;
constexpr uint32_t kNoColor = 0xFFFFFFFFu;
// Toggle-layer annotations are read-only and locked.
constexpr int kToggleLayerFlags = 0xC0;
// A new reply's size and offset from its parent's corner.
constexpr double kReplySide = 20;
// Reply talks one call writes at most (talk trees come from files).
constexpr size_t kMaxReplyTalks = 1 << 16;

const char *SubtypeOfType(int type) {
    switch (type) {
        case kAnnotHighlight: return "Highlight";
        case kAnnotStickyNote: return "Text";
        case kAnnotLine: return "Line";
        case kAnnotPolyline: return "PolyLine";
        case kAnnotUnderline: return "Underline";
        case kAnnotRectangle: return "Square";
        case kAnnotEllipse: return "Circle";
        case kAnnotInk: return "Ink";
        case kAnnotStrikeOut: return "StrikeOut";
        case kAnnotFreeText: return "FreeText";
        case kAnnotStamp: return "Stamp";
        case kAnnotFileAttach: return "FileAttachment";
        case kAnnotRedact: return "Redact";
        case kAnnotSound: return "Sound";
        default: return nullptr;
    }
}

std::vector<double> Corners(const double *r) {
    return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

// The creation call of the editing service (its creators take this place
// once they land): the annotation with colour, contents, subject and
// opacity. Its index, -1 when none was made.
int CreateBoxAnnot(PageAnnotEditor &editor, const char *subtype, const double *rect, int64_t color,
                   const std::u16string &contents, const std::u16string &subject, double opacity) {
    const int index = CreateAnnotOnPage(editor, subtype, rect);
    if (index < 0) return -1;
    AnnotDictEdit edit(editor, index);
    edit.SetColor("C", color);
    edit.SetText("Contents", contents);
    edit.SetText("Subj", subject);
    if (opacity < 1) edit.SetNumber("CA", std::max(opacity, 0.0));
    if (std::string(subtype) == "Text") edit.SetName("Name", "Comment");
    edit.Commit(false);
    return index;
}

// Drops the update editor's stream handle at the end of the scope unless
// an annotation took it (closing a taken handle does nothing).
class StreamHandleGuard {
public:
    StreamHandleGuard(PageAnnotEditor *editor, int32_t handle)
        : editor_(editor ? editor->updateEditor() : nullptr), handle_(handle) {}
    ~StreamHandleGuard() {
        if (editor_ && handle_ != 0) editor_->CloseStreamHandle(handle_);
    }
    StreamHandleGuard(const StreamHandleGuard &) = delete;
    StreamHandleGuard &operator=(const StreamHandleGuard &) = delete;

private:
    CDocUpdateEditor *editor_;
    int32_t handle_;
};

// The annotations made over a stream of the update editor: an attachment
// over its embedded file, an image stamp over its image, a sound over its
// samples. Its index, -1 when none was made (or the kind takes no stream).
int CreateOverHandle(PageAnnotEditor &editor, CTavroAnnotation *model, int32_t handle, const double *shape,
                     double opacity) {
    int number = 0;
    switch (model->type) {
        case kAnnotFileAttach: {
            auto *file = static_cast<CTavroFileAttachAnnot *>(model);
            number =
                editor.CreateFileAttachmentAnnot(handle, file->filePath, file->description, -1, -1, -1, model->contents,
                                                 model->subject, model->rect[0], model->rect[1], opacity);
            model->selfDrawn = 1;
            break;
        }
        case kAnnotSound: {
            auto *sound = static_cast<CTavroSoundAnnot *>(model);
            number =
                editor.CreateSoundAnnot(handle, sound->samplingRate, sound->channels, sound->bitsPerSample, -1, -1, -1,
                                        model->contents, model->subject, model->rect[0], model->rect[1], opacity);
            model->selfDrawn = 1;
            break;
        }
        case kAnnotStamp:
            number = editor.CreateImageStamp(handle, model->contents, model->subject, shape[0], shape[1], shape[2],
                                             shape[3], opacity);
            break;
        default: return -1;
    }
    return number > 0 ? editor.FindAnnotByObjNum(number) : -1;
}

void WriteToggleLayer(AnnotDictEdit &edit, CTavroAnnotation *model) {
    const CBremInfo &b = *model->brem;
    edit.SetName("TAVRO_TOGGLELAYER.ACTION", plat::Utf16ToUtf8(b.action));
    edit.SetText("Subj", u"TEST.TOGGLELAYER");
    if (b.speak) edit.SetName("TAVRO_TOGGLELAYER.TTS", "Yes");
    if (!b.group.empty()) {
        edit.SetName("TAVRO_TOGGLELAYER.GROUP", plat::Utf16ToUtf8(b.group));
        if (b.groupType == 2) edit.SetName("TAVRO_TOGGLELAYER.GROUPTYPE", "InUnison");
    }
    const std::pair<const char *, int> flags[] = {{"TAVRO_TOGGLELAYER.Disabled", b.disabled},
                                                  {"TAVRO_TOGGLELAYER.INITIALHIDDEN", b.initialHidden},
                                                  {"TAVRO_TOGGLELAYER.INITIALOPEN", b.initialOpen},
                                                  {"TAVRO_TOGGLELAYER.INDEPENDENT", b.independent},
                                                  {"TAVRO_ZOOMBOX.KEEPFOCUS", b.keepFocus}};
    for (const auto &[key, on] : flags)
        if (on) edit.SetBool(key, true);
    model->brem->toggled = b.initialHidden ? (model->opacity > 0) : (model->opacity <= 0);
}

void WriteFreeText(AnnotDictEdit &edit, CTavroFreeTextAnnot *m, int viewRotation) {
    PageAnnotation *a = edit.annot();
    PDFDict *d = edit.dict();
    if (m->typewriter) edit.SetName("IT", "FreeTextTypeWriter");
    a->setRotation(d, ((kFullTurn - viewRotation) % kFullTurn + kFullTurn) % kFullTurn);
    double rgb[3];
    ComponentsOfColor(m->textColor, rgb);
    a->setFontColor(d, rgb[0], rgb[1], rgb[2]);
    a->setFontSize(d, m->fontSize);
    if (m->typewriter) a->setLineHeight(d, m->lineHeight / kPercent * m->fontSize);
    if (m->underline || m->strikeOut) {
        std::string deco;
        if (m->underline) deco = "underline";
        if (m->strikeOut) deco += deco.empty() ? "line-through" : " line-through";
        a->setTextDecoration(d, deco.c_str());
    }
    if (!m->typewriter) a->setQuadding(d, m->textAlign);
    if (!m->fontName.empty()) a->setFontName(d, plat::Utf16ToUtf8(m->fontName).c_str());
}

void WriteRedact(AnnotDictEdit &edit, CTavroRedactAnnot *m) {
    PageAnnotation *a = edit.annot();
    edit.SetBool("Repeat", m->repeat != 0);
    edit.SetText("OverlayText", m->overlayText);
    a->setFontSize(edit.dict(), double(int(m->overlayFontSize)));
    double rgb[3];
    ComponentsOfColor(m->overlayTextColor, rgb);
    a->setFontColor(edit.dict(), rgb[0], rgb[1], rgb[2]);
    if (m->fillColor != -1)
        edit.SetColor("IC", m->fillColor);
    else
        edit.Remove("IC");
}

// The geometry of the model's kind.
void WriteGeometry(AnnotDictEdit &edit, CTavroAnnotation *model) {
    switch (model->type) {
        case kAnnotHighlight:
        case kAnnotUnderline:
        case kAnnotStrikeOut: {
            auto *m = static_cast<CTavroMarkupAnnot *>(model);
            std::vector<double> pts;
            for (const TOrientedBox &b : m->boxes) {
                const double q[8] = {b.x1 + b.vx, b.y1 + b.vy, b.x1 + b.vx + b.hx, b.y1 + b.vy + b.hy,
                                     b.x1,        b.y1,        b.x1 + b.hx,        b.y1 + b.hy};
                pts.insert(pts.end(), q, q + 8);
            }
            if (!pts.empty()) edit.SetPoints(pts, true);
            break;
        }
        case kAnnotStickyNote: {
            auto *m = static_cast<CTavroStickyNoteAnnot *>(model);
            const double *r = edit.annot()->rect;
            const double w = r[2] - r[0], h = r[3] - r[1];
            edit.SetRect(m->noteX, m->noteY - h, m->noteX + w, m->noteY);
            break;
        }
        case kAnnotLine: {
            auto *m = static_cast<CTavroLineAnnot *>(model);
            edit.SetPoints({m->points[0], m->points[1], m->points[2], m->points[3]}, true);
            break;
        }
        case kAnnotPolyline:
        case kAnnotInk: {
            auto *m = static_cast<CTavroPointListAnnot *>(model);
            bool first = true;
            for (const std::vector<TFPoint> &list : m->lists) {
                std::vector<double> pts;
                for (const TFPoint &p : list) pts.insert(pts.end(), {p.x, p.y});
                edit.SetPoints(pts, first);
                first = false;
                if (model->type == kAnnotPolyline) break;
            }
            break;
        }
        case kAnnotRectangle:
        case kAnnotEllipse:
        case kAnnotFreeText:
        case kAnnotStamp:
        case kAnnotRedact: {
            double s[4];
            model->GetShapeRect(s);
            const std::vector<double> c = Corners(s);
            // Box kinds grow by their border; stamps and redaction marks
            // are their rectangle.
            if (model->type == kAnnotRectangle || model->type == kAnnotEllipse || model->type == kAnnotFreeText)
                edit.SetPoints(c, true);
            else
                edit.SetRect(c[0], c[1], c[2], c[3]);
            break;
        }
        default: break;
    }
}

// The popup's rectangle and Open from the model, a new popup when there is
// none; a popup of no size is not written.
void WritePopup(PageAnnotEditor &editor, int index, CTavroAnnotation *model) {
    if (model->popupWidth <= 0 || model->popupHeight <= 0) return;
    const double rect[4] = {model->popupX, model->popupY - model->popupHeight, model->popupX + model->popupWidth,
                            model->popupY};
    int popup = -1;
    {
        AnnotEntries e(editor, index);
        if (const int num = e.RefNum("Popup"); num > 0) popup = editor.FindAnnotByObjNum(num);
    }
    const int parentNum = editor.GetAnnotObjNum(index);
    if (popup < 0) {
        popup = CreateAnnotOnPage(editor, "Popup", rect);
        if (popup < 0) return;
        AnnotDictEdit parent(editor, index);
        parent.SetRef("Popup", editor.GetAnnotObjNum(popup));
        parent.Commit(false);
    }
    AnnotDictEdit edit(editor, popup);
    edit.SetRect(rect[0], rect[1], rect[2], rect[3]);
    edit.SetBool("Open", model->popupOpen != 0);
    edit.SetRef("Parent", parentNum);
    edit.Remove("M");
    edit.Remove("CreationDate");
    edit.Remove("T");
    edit.Commit(false);
}

}  // namespace

}  // namespace tavro

using tavro::AnnotDictEdit;
using tavro::AnnotEntries;

int CreatePdfAnnot(CTavroAnnotManager &manager, PageAnnotEditor *editor, CTavroAnnotation *model, int32_t related,
                   const std::string &formSource) {
    (void)formSource;
    // Whatever happens below, a handle nobody took leaves no stream behind.
    const tavro::StreamHandleGuard handle(editor, related);
    if (!editor || !model) return 0;
    const tavro::AnnotSupport support = tavro::AnnotSupportOf(manager.m_book);
    double shape[4];
    model->GetShapeRect(shape);
    const double opacity = model->opacity / tavro::kPercent;
    const int64_t color = model->color == tavro::kNoColor ? -1 : int64_t(model->color);
    int index = -1;
    {
        tavro::AnnotPageSelection selection(*editor, model->page);
        if (!selection.locked()) return 0;
        const char *subtype = tavro::SubtypeOfType(model->type);
        const bool sticker = model->type == kAnnotStamp && support.toggleLayer && model->brem;
        if (related != 0) {
            index = tavro::CreateOverHandle(*editor, model, related, shape, opacity);
        } else if (model->type == kAnnotStickyNote) {
            auto *note = static_cast<CTavroStickyNoteAnnot *>(model);
            const double side = std::max(1, note->iconWidth), tall = std::max(1, note->iconHeight);
            const double r[4] = {note->noteX, note->noteY - tall, note->noteX + side, note->noteY};
            index = tavro::CreateBoxAnnot(*editor, "Text", r, color, model->contents, model->subject, opacity);
            if (PageAnnotation *a = editor->GetAnnot(index)) {
                note->iconWidth = int(a->rect[2] - a->rect[0]);
                note->iconHeight = int(a->rect[3] - a->rect[1]);
            }
        } else if (sticker) {
            index = tavro::CreateBoxAnnot(*editor, "Stamp", shape, -1, u"", u"StickerStamp", 1.0);
            if (index >= 0) {
                AnnotDictEdit edit(*editor, index);
                edit.SetName("Name", "Tavro_Sticker_Stamp");
            }
        } else if (model->type == kAnnotFileAttach || model->type == kAnnotSound) {
            // The icon at the rectangle's lower-left corner.
            index =
                tavro::CreateBoxAnnot(*editor, subtype, model->rect, color, model->contents, model->subject, opacity);
            model->selfDrawn = 1;
        } else if (subtype && model->type != kAnnotStamp) {
            index = tavro::CreateBoxAnnot(*editor, subtype, shape, color, model->contents, model->subject, opacity);
        } else if (model->type == kAnnotStamp) {
            index = tavro::CreateBoxAnnot(*editor, "Stamp", shape, color, model->contents, model->subject, opacity);
            if (index >= 0) {
                auto *stamp = static_cast<CTavroStampAnnot *>(model);
                AnnotDictEdit edit(*editor, index);
                if (!stamp->stampName.empty()) edit.SetName("Name", plat::Utf16ToUtf8(stamp->stampName));
                edit.annot()->setRotation(edit.dict(), stamp->rotation);
            }
        }
        if (index < 0) return 0;
        model->annotNumber = editor->GetAnnotObjNum(index);
        if (model->selfDrawn) editor->MarkLayerDrawn(index);
        AnnotDictEdit edit(*editor, index);
        if (model->type == kAnnotHighlight && static_cast<CTavroMarkupAnnot *>(model)->rectangleHighlight)
            edit.SetName("IT", "RectangleHighlight");
        if (model->type == kAnnotRedact) tavro::WriteRedact(edit, static_cast<CTavroRedactAnnot *>(model));
        int flags = model->flags & int(PageAnnotEditor::kPdfFlagBits);
        if (support.toggleLayer && model->brem) {
            tavro::WriteToggleLayer(edit, model);
            flags |= tavro::kToggleLayerFlags;
        }
        edit.SetInt("F", flags);
        if (model->HasFillColor() && model->type != kAnnotRedact) edit.SetColor("IC", model->fillColor);
        if (model->type == kAnnotFreeText) {
            const int viewRotation =
                manager.m_book && manager.m_book->m_renderer ? manager.m_book->m_renderer->m_rotation.load() : 0;
            tavro::WriteFreeText(edit, static_cast<CTavroFreeTextAnnot *>(model), viewRotation);
        }
        edit.Commit(false);
        if (support.toggleLayer && model->brem) editor->MarkToggleLayer(index);
    }
    WriteModel(manager, editor, model, 1, 0);
    return model->annotNumber;
}

int WriteModel(CTavroAnnotManager &, PageAnnotEditor *editor, CTavroAnnotation *model, int writeStyle,
               int writeContents) {
    if (!editor || !model || model->annotNumber <= 0) return 0;
    tavro::AnnotPageSelection selection(*editor, model->page);
    if (!selection.locked()) return 0;
    const int index = editor->FindAnnotByObjNum(model->annotNumber);
    if (index < 0) return 0;
    {
        AnnotDictEdit edit(*editor, index);
        if (!edit.ok()) return 0;
        PageAnnotation *a = edit.annot();
        if (writeStyle) {
            edit.SetColor("C", model->color == tavro::kNoColor ? -1 : int64_t(model->color));
            const double width = a->border ? a->border->width : 0;
            if (model->HasBorderWidth() && model->GetLineWidth() != width)
                a->setBorder(edit.dict(), a->border ? a->border->style : 0, a->border ? a->border->dashes : nullptr,
                             a->border ? a->border->dashCount : 0, model->GetLineWidth());
            const double opacity = model->opacity / tavro::kPercent;
            if (std::fabs(opacity - a->getOpacity(edit.dict())) > 1e-9) {
                if (opacity >= 1)
                    edit.Remove("CA");
                else
                    edit.SetNumber("CA", std::max(opacity, 0.0));
            }
        }
        edit.SetText("T", model->author);
        if (model->author.empty()) edit.Remove("T");
        edit.SetText("NM", model->name);
        edit.SetBytes("CreationDate", MakePdfDate(model->creationTime));
        edit.SetBytes("M", MakePdfDate(model->modificationTime));
        if (writeStyle) {
            tavro::WriteGeometry(edit, model);
            // The loader reads the line endings: they are written too.
            if (model->HasLineEndings() && (!model->lineEndings[0].empty() || !model->lineEndings[1].empty())) {
                const auto name = [](const std::u16string &e) { return e.empty() ? "None" : plat::Utf16ToUtf8(e); };
                a->setLineEndings(edit.dict(), name(model->lineEndings[0]).c_str(),
                                  name(model->lineEndings[1]).c_str());
            }
        }
        if (writeContents) edit.SetText("Contents", model->contents);
        edit.Commit(true);
    }
    if (writeStyle) tavro::WritePopup(*editor, index, model);
    // The rectangle as the appearance left it.
    if (PageAnnotation *a = editor->GetAnnot(editor->FindAnnotByObjNum(model->annotNumber)))
        std::copy(a->rect, a->rect + 4, model->rect);
    return model->annotNumber;
}

namespace {

int WriteRepliesOf(PageAnnotEditor *editor, CTavroAnnotation *model, int objNum, CTalk *talk,
                   std::set<const CTalk *> *seen) {
    const int index = editor->FindAnnotByObjNum(objNum);
    if (index < 0 || !talk) return 0;
    std::vector<int32_t> replies(size_t(std::max(0, std::min(editor->GetReplies(index, nullptr, 0), 1 << 16))));
    editor->GetReplies(index, replies.data(), int(replies.size()));
    int total = 0;
    size_t written = 0;
    for (const std::unique_ptr<CTalk> &reply : talk->replies) {
        if (!reply || reply->number > 0 || ++written > tavro::kMaxReplyTalks) continue;
        const int64_t time = ParseCompactDateTime(reply->tstamp);
        int existing = -1;
        for (int32_t num : replies) {
            const int at = editor->FindAnnotByObjNum(num);
            if (at < 0) continue;
            AnnotEntries e(*editor, at);
            if (e.Text("NM") == reply->talkId) {
                existing = at;
                break;
            }
        }
        if (existing >= 0) {
            reply->number = editor->GetAnnotObjNum(existing);
            AnnotDictEdit edit(*editor, existing);
            edit.SetText("Contents", reply->GetContent());
            edit.SetBytes("M", MakePdfDate(time));
            edit.Commit(false);
            ++total;
            continue;
        }
        const PageAnnotation *parent = editor->GetAnnot(index);
        const double r[4] = {parent->rect[0], parent->rect[3] - tavro::kReplySide, parent->rect[0] + tavro::kReplySide,
                             parent->rect[3]};
        const int created =
            tavro::CreateBoxAnnot(*editor, "Text", r, model->color == tavro::kNoColor ? -1 : int64_t(model->color),
                                  reply->GetContent(), model->subject, model->opacity / tavro::kPercent);
        if (created < 0) continue;
        reply->number = editor->GetAnnotObjNum(created);
        AnnotDictEdit edit(*editor, created);
        edit.SetRef("IRT", objNum);
        edit.SetText("NM", reply->talkId);
        edit.SetBytes("CreationDate", MakePdfDate(time));
        edit.SetBytes("M", MakePdfDate(time));
        if (reply->talker) edit.SetText("T", reply->talker->GetValue(u"nm"));
        edit.Commit(false);
        // The engine reads the reply mark when it builds the list; set it
        // here as a fresh list would.
        edit.annot()->flags |= AnnotPlainReply;
        ++total;
    }
    for (const std::unique_ptr<CTalk> &reply : talk->replies)
        if (reply && reply->number > 0 && seen->insert(reply.get()).second)
            total += WriteRepliesOf(editor, model, reply->number, reply.get(), seen);
    return total;
}

}  // namespace

int WriteReplies(PageAnnotEditor *editor, CTavroAnnotation *model, int objNum, CTalk *talk) {
    if (!editor || !model) return 0;
    std::set<const CTalk *> seen{talk};
    return WriteRepliesOf(editor, model, objNum, talk, &seen);
}

#include "document/MediaAction.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "content/EngineConfig.h"
#include "core/CachedBlockStream.h"
#include "core/DocumentCaches.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/RefKeyedCache.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/DictEntries.h"
#include "document/EngineDocument.h"
#include "document/PageLink.h"
#include "document/WaveMaker.h"

RefKeyedCache<Rendition> *Rendition::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<Rendition>(xref, tavro::DocCacheSlot::Renditions);
}

namespace {

constexpr int kColorScale = 255;
constexpr int kPointsPerQuad = 4;
constexpr int kNumbersPerQuad = 8;
// Sound samples read at most: the WAVE sizes are 32-bit fields.
constexpr int64_t kMaxWaveData = int64_t(1) << 30;

// A time span dictionary (S /T with a T dictionary of S /S and a number V):
// its seconds, or false.
bool ReadSeconds(const PDFValue *span, double *seconds) {
    if (!span->isDict() || !tavro::NameEntryIs(span, "S", "T")) return false;
    tavro::ScopedValue t, v;
    span->dictGetResolved("T", &t);
    if (!t->isDict() || !tavro::NameEntryIs(&t.get(), "S", "S")) return false;
    t->dictGetResolved("V", &v);
    if (!v->isNumber()) return false;
    *seconds = v->getNum();
    return true;
}

bool StartsWith(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// MultimediaFile

MultimediaFile::MultimediaFile(const PDFValue *value, const DynString *mime, const PDFValue *stored) {
    stream.initNone();
    if (stored && stored->isReference()) {
        objNum = stored->getRefNum();
        objGen = stored->getRefGen();
    }
    if (mime) mimeType = tavro::CopyDynString(mime);
    if (value->isStream()) {
        readStreamParams(value);
    } else if (value->isString()) {
        fileName.reset(DynString::copy(value->getString()));
    } else if (value->isDict()) {
        tavro::ScopedValue ef;
        value->dictGetResolved("EF", &ef);
        if (ef->isDict()) {
            tavro::ScopedValue f;
            ef->dictGetResolved("F", &f);
            if (f->isStream()) {
                readStreamParams(&f.get());
                if (objNum < 0) {
                    const ObjRef r = tavro::RawRefEntry(&ef.get(), "F");
                    if (r.num > 0) {
                        objNum = r.num;
                        objGen = r.gen;
                    }
                }
            }
        }
        DynString *name = tavro::CopyStringEntry(value, "UF");
        if (!name) name = tavro::CopyStringEntry(value, "F");
        fileName.reset(name);
        description.reset(tavro::CopyStringEntry(value, "Desc"));
    }
}

void MultimediaFile::readStreamParams(const PDFValue *streamValue) {
    streamValue->copyTo(&stream);
    PDFDict *dict = stream.getStream()->getDict();
    if (!dict) return;
    if (!mimeType) {
        tavro::ScopedValue subtype;
        dict->getResolved("Subtype", &subtype);
        if (subtype->isName()) mimeType = tavro::MakeDynString(subtype->getName());
    }
    tavro::ScopedValue params;
    dict->getResolved("Params", &params);
    if (!params->isDict()) return;
    modDate.reset(tavro::CopyStringEntry(&params.get(), "ModDate"));
    creationDate.reset(tavro::CopyStringEntry(&params.get(), "CreationDate"));
    tavro::ReadIntEntry(&params.get(), "Size", &size);
}

MultimediaFile::~MultimediaFile() { stream.clear(); }

void MultimediaFile::SetMimeType(const char *text) { mimeType = text ? tavro::MakeDynString(text) : nullptr; }

const char *MultimediaFile::getMimeText() const { return mimeType ? mimeType->getCString() : ""; }

// ---------------------------------------------------------------------------
// MediaClipData, MediaSubtitleInfo

MediaClipData::MediaClipData(const PDFValue *clip, const PDFValue *stored) {
    if (stored && stored->isReference()) ref = stored->getRef();
    name.reset(tavro::CopyStringEntry(clip, "N"));
    tavro::ScopedValue d;
    clip->dictGetResolved("D", &d);
    // A file specification: a dictionary, or the plain string form.
    if (tavro::NameEntryIs(clip, "S", "MCD") && (d->isDict() || d->isString())) {
        const tavro::DynStringPtr contentType(tavro::CopyStringEntry(clip, "CT"));
        tavro::ScopedValue raw;
        clip->dictGetRaw("D", &raw);
        file = std::make_unique<MultimediaFile>(&d.get(), contentType.get(), &raw.get());
    }
    tavro::ScopedValue p;
    clip->dictGetResolved("P", &p);
    if (p->isDict()) tempFilePolicy.reset(tavro::CopyStringEntry(&p.get(), "TF"));
}

MediaClipData::~MediaClipData() = default;

MediaSubtitleInfo::MediaSubtitleInfo(int32_t startA, int32_t endA, tavro::DynStringPtr titleA, ObjRef pageRefA,
                                     const MediaPoint *pts, int pointCount, int32_t animationNumA,
                                     int32_t animationDurationA, int32_t colorA)
    : start(startA), end(endA), title(std::move(titleA)), pageRef(pageRefA), animationNum(animationNumA),
      animationDuration(animationDurationA), color(colorA) {
    if (pts && pointCount > 0) points.assign(pts, pts + pointCount);
    for (size_t q = 0; q + kPointsPerQuad <= points.size(); q += kPointsPerQuad) {
        MediaPoint *p = &points[q];
        if (IsInsideEdge(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y)) {
            const MediaPoint was[kPointsPerQuad] = {p[0], p[1], p[2], p[3]};
            p[0] = was[2];
            p[1] = was[3];
            p[2] = was[0];
            p[3] = was[1];
        }
    }
}

MediaSubtitleInfo::~MediaSubtitleInfo() = default;

// ---------------------------------------------------------------------------
// Rendition

Rendition::Rendition(ObjRef refA) : ref(refA) { reset(); }

Rendition::~Rendition() { reset(); }

void Rendition::addRef() { RefCountAdd(&refCount, 1); }

void Rendition::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

void Rendition::reset() {
    windowType = 3;
    clip.reset();
    clipStart = clipEnd = 0;
    name.reset();
    bgRed = bgGreen = bgBlue = -1;
    floatPosition = 4;
    floatWidth = 100;
    floatHeight = 20;
    titleBar = 1;
    resizeType = 0;
    relativeTo = 0;
    windowTitle.reset();
    closeButton = 1;
    volume = 100;
    showControls = 0;
    playerValue = 5;
    duration = 0;
    autoPlay = 1;
    repeatCount = 1.0;
    areas.clear();
    animation = completeAnimation = ObjRef{0, 0};
    animationDuration = completeAnimationDuration = 0;
}

bool Rendition::Parse(const PDFValue *dict) {
    reset();
    return ParseRendition(dict, 0);
}

bool Rendition::ParseRendition(const PDFValue *dict, int depth) {
    if (!dict->isDict() || depth > kMaxSelectorDepth) return false;
    if (tavro::NameEntryIs(dict, "S", "SR")) {
        tavro::ScopedValue r;
        dict->dictGetResolved("R", &r);
        if (!r->isArray()) return false;
        for (int i = 0; i < r->arrayGetLength(); ++i) {
            tavro::ScopedValue e;
            r->arrayGetResolved(i, &e);
            if (e->isDict() && ParseRendition(&e.get(), depth + 1)) return true;
        }
        return false;
    }
    if (!tavro::NameEntryIs(dict, "S", "MR")) return false;
    if (DynString *n = tavro::CopyStringEntry(dict, "N")) name.reset(n);
    tavro::ScopedValue c;
    dict->dictGetResolved("C", &c);
    if (c->isDict()) {
        tavro::ScopedValue raw;
        dict->dictGetRaw("C", &raw);
        readClipChain(&c.get());
        if (clip && clip->ref.num == 0 && raw->isReference()) clip->ref = raw->getRef();
    }
    tavro::ScopedValue sp, p;
    dict->dictGetResolved("SP", &sp);
    if (sp->isDict()) readScreenParams(&sp.get());
    dict->dictGetResolved("P", &p);
    if (p->isDict()) readPlayParams(&p.get());
    readSubtitles(dict);
    animation = tavro::RawRefEntry(dict, "TAVRO_ANIMATION");
    tavro::ReadIntEntry(dict, "TAVRO_ANIMATION_DURATION", &animationDuration);
    completeAnimation = tavro::RawRefEntry(dict, "TAVRO_COMPLETE_ANIMATION");
    tavro::ReadIntEntry(dict, "TAVRO_COMPLETE_ANIMATION_DURATION", &completeAnimationDuration);
    return IsOk();
}

void Rendition::readClipChain(const PDFValue *clipDict) {
    tavro::ScopedValue current, currentRaw;
    clipDict->copyTo(&current);
    for (int steps = 0; current->isDict(); ++steps) {
        if (steps >= kMaxClipChain) {
            EmitEngineError(errSyntaxError, -1, "Loop detected in media clip chain");
            return;
        }
        if (tavro::NameEntryIs(&current.get(), "S", "MCD")) {
            clip = std::make_unique<MediaClipData>(&current.get(), &currentRaw.get());
            return;
        }
        if (!tavro::NameEntryIs(&current.get(), "S", "MCS")) return;
        tavro::ScopedValue be;
        current->dictGetResolved("BE", &be);
        if (be->isDict()) {
            tavro::ScopedValue e, b;
            double seconds = 0;
            be->dictGetResolved("E", &e);
            if (ReadSeconds(&e.get(), &seconds)) clipEnd += clipStart + seconds;
            be->dictGetResolved("B", &b);
            if (ReadSeconds(&b.get(), &seconds)) clipStart += seconds;
        }
        tavro::ScopedValue d, dRaw;
        current->dictGetResolved("D", &d);
        if (!d->isDict()) return;
        current->dictGetRaw("D", &dRaw);
        current->clear();
        current.get() = d.release();
        currentRaw->clear();
        currentRaw.get() = dRaw.release();
    }
}

void Rendition::readScreenParams(const PDFValue *sp) {
    tavro::ScopedValue be;
    sp->dictGetResolved("BE", &be);
    if (!be->isDict()) return;
    tavro::ReadIntEntry(&be.get(), "W", &windowType);
    tavro::ScopedValue b;
    be->dictGetResolved("B", &b);
    if (b->isArray() && b->arrayGetLength() == 3) {
        double rgb[3];
        bool numbers = true;
        for (int i = 0; i < 3; ++i) {
            tavro::ScopedValue e;
            b->arrayGetResolved(i, &e);
            numbers = numbers && e->isNumber();
            rgb[i] = e->isNumber() ? e->getNum() : 0;
        }
        if (numbers) {
            bgRed = int32_t(rgb[0] * kColorScale);
            bgGreen = int32_t(rgb[1] * kColorScale);
            bgBlue = int32_t(rgb[2] * kColorScale);
        }
    }
    tavro::ScopedValue f;
    be->dictGetResolved("F", &f);
    if (windowType != 0 || !f->isDict()) return;
    tavro::ScopedValue d;
    f->dictGetResolved("D", &d);
    if (d->isArray() && d->arrayGetLength() == 2) {
        tavro::ScopedValue w, h;
        d->arrayGetResolved(0, &w);
        d->arrayGetResolved(1, &h);
        if (w->isInt() && h->isInt()) {
            floatWidth = w->getInt();
            floatHeight = h->getInt();
        }
    }
    tavro::ReadIntEntry(&f.get(), "P", &floatPosition);
    tavro::ReadBoolEntry(&f.get(), "T", &titleBar);
    // RT: what the window is placed relative to; R: whether it resizes.
    tavro::ReadIntEntry(&f.get(), "RT", &relativeTo);
    tavro::ReadIntEntry(&f.get(), "R", &resizeType);
    if (!titleBar) return;
    tavro::ReadBoolEntry(&f.get(), "UC", &closeButton);
    tavro::ScopedValue tt;
    f->dictGetResolved("TT", &tt);
    if (tt->isArray() && tt->arrayGetLength() > 1) readWindowTitle(&tt.get());
}

void Rendition::readWindowTitle(const PDFValue *tt) {
    std::vector<std::string> texts;
    for (int i = 0; i < tt->arrayGetLength(); ++i) {
        tavro::ScopedValue e;
        tt->arrayGetResolved(i, &e);
        if (e->isString()) texts.push_back(e->getString()->toStdString());
    }
    const size_t pairs = texts.size() / 2;
    if (pairs == 0) return;
    std::string wanted;
    if (EngineConfig *config = tavro::GetEngineConfig()) {
        std::lock_guard<std::recursive_mutex> guard(config->configLock);
        if (config->mediaLanguage) wanted = config->mediaLanguage->toStdString();
    }
    auto primary = [](const std::string &s) { return s.substr(0, s.find('-')); };
    size_t pick = pairs;
    for (size_t i = 0; i < pairs && pick == pairs; ++i)
        if (texts[2 * i] == wanted) pick = i;
    for (size_t i = 0; i < pairs && pick == pairs; ++i)
        if (primary(texts[2 * i]) == primary(wanted)) pick = i;
    for (size_t i = 0; i < pairs && pick == pairs; ++i)
        if (texts[2 * i].empty()) pick = i;
    if (pick == pairs) pick = 0;
    windowTitle = tavro::MakeDynString(std::string_view(texts[2 * pick + 1]));
}

void Rendition::readPlayParams(const PDFValue *p) {
    tavro::ScopedValue be;
    p->dictGetResolved("BE", &be);
    if (!be->isDict()) return;
    tavro::ReadIntEntry(&be.get(), "V", &volume);
    tavro::ReadBoolEntry(&be.get(), "C", &showControls);
    tavro::ReadBoolEntry(&be.get(), "A", &autoPlay);
    tavro::ScopedValue rc, d;
    be->dictGetResolved("RC", &rc);
    if (rc->isNumber()) repeatCount = rc->getNum();
    be->dictGetResolved("D", &d);
    if (!d->isDict()) return;
    double seconds = 0;
    if (tavro::NameEntryIs(&d.get(), "S", "I"))
        duration = 0;
    else if (tavro::NameEntryIs(&d.get(), "S", "F"))
        duration = -1;
    else if (ReadSeconds(&d.get(), &seconds))
        duration = seconds;
}

void Rendition::readSubtitles(const PDFValue *dict) {
    tavro::ScopedValue list;
    dict->dictGetResolved("TAVRO_SUBTITLES", &list);
    if (!list->isArray()) return;
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        tavro::ScopedValue e, range, r0, r1, quads;
        list->arrayGetResolved(i, &e);
        if (!e->isDict()) continue;
        e->dictGetResolved("Range", &range);
        if (!range->isArray() || range->arrayGetLength() != 2) continue;
        range->arrayGetResolved(0, &r0);
        range->arrayGetResolved(1, &r1);
        if (!r0->isInt() || !r1->isInt()) continue;
        std::vector<MediaPoint> points;
        e->dictGetResolved("QuadPoints", &quads);
        if (quads->isArray() && quads->arrayGetLength() >= kNumbersPerQuad) {
            const int used = quads->arrayGetLength() / kNumbersPerQuad * kNumbersPerQuad;
            std::vector<double> numbers;
            for (int k = 0; k < used; ++k) {
                tavro::ScopedValue v;
                quads->arrayGetResolved(k, &v);
                if (!v->isNumber()) break;
                numbers.push_back(v->getNum());
            }
            // All of them numbers, or none kept.
            if (int(numbers.size()) == used)
                for (int k = 0; k < used; k += 2) points.push_back({numbers[size_t(k)], numbers[size_t(k) + 1]});
        }
        int32_t color = -1, animationDur = 0;
        tavro::ReadIntEntry(&e.get(), "Color", &color);
        tavro::ReadIntEntry(&e.get(), "AnimationDuration", &animationDur);
        areas.push_back(std::make_unique<MediaSubtitleInfo>(
            r0->getInt(), r1->getInt(), tavro::DynStringPtr(tavro::CopyStringEntry(&e.get(), "Title")),
            tavro::RawRefEntry(&e.get(), "Page"), points.data(), int(points.size()),
            tavro::RawRefEntry(&e.get(), "Animation").num, animationDur, color));
    }
}

void RenditionCache::add(EngineDocument *doc, Rendition *rendition) {
    XRefTable *xref = doc ? doc->getXRef() : nullptr;
    if (RefKeyedCache<Rendition> *cache = Rendition::cacheOf(xref)) cache->insert(rendition);
}

// ---------------------------------------------------------------------------
// LinkMedia and its kinds

LinkMedia::LinkMedia() : playSettings(std::make_unique<MediaPlaySettings>()) { playSettings->action = this; }

LinkMedia::~LinkMedia() = default;

LinkMovie::LinkMovie(std::unique_ptr<MultimediaFile> f, const ObjRef *annotRef) : file(std::move(f)) {
    if (annotRef) screenAnnot = *annotRef;
    playSettings->screenAnnot = screenAnnot;
}

LinkMovie::~LinkMovie() = default;

tavro::RefPtr<LinkMovie> LinkMovie::Parse(const PDFValue *movie, const ObjRef *annotRef, const DynString *op) {
    if (!movie || !movie->isDict()) {
        EmitEngineError(errSyntaxError, -1, "Bad Movie Dictionary");
        return nullptr;
    }
    tavro::ScopedValue f, raw;
    movie->dictGetResolved("F", &f);
    movie->dictGetRaw("F", &raw);
    auto file = std::make_unique<MultimediaFile>(&f.get(), nullptr, &raw.get());
    if (!file->IsOk()) return nullptr;
    const ObjRef mediaRef{file->objNum, file->objGen};
    auto a = tavro::MakeRef<LinkMovie>(std::move(file), annotRef);
    const ObjRef own = annotRef ? *annotRef : mediaRef;
    a->objNum = own.num;
    a->objGen = own.gen;
    if (op) a->operation = tavro::CopyDynString(op);
    return a;
}

bool SoundFormat::read(const PDFValue *streamValue) {
    PDFDict *dict = streamValue->isStream() ? streamValue->getStream()->getDict() : nullptr;
    if (!dict) return false;
    tavro::ScopedValue r, c, b, e;
    dict->getResolved("R", &r);
    rate = 0;
    if (r->isInt()) {
        rate = r->getInt();
    } else if (r->isReal() && r->getReal() > 0 && r->getReal() < double(INT32_MAX)) {
        rate = int32_t(r->getReal());  // truncated
    }
    dict->getResolved("C", &c);
    channels = c->isInt() ? c->getInt() : 1;
    dict->getResolved("B", &b);
    bits = b->isInt() ? b->getInt() : 8;
    dict->getResolved("E", &e);
    encoding = soundRaw;
    if (e->isName("Signed"))
        encoding = soundSigned;
    else if (e->isName("muLaw"))
        encoding = soundMuLaw;
    else if (e->isName("ALaw"))
        encoding = soundALaw;
    if (rate <= 0 || (bits != 8 && bits != 16 && bits != 32)) return false;
    // The WAVE header holds the channels in 16 bits and the byte rate in 32.
    constexpr int64_t kMaxChannels = 0xffff;
    constexpr int64_t kMaxByteRate = 0xffffffffLL;
    return channels >= 1 && channels <= kMaxChannels && int64_t(rate) * (bits / 8) * channels <= kMaxByteRate;
}

LinkSound::LinkSound(std::unique_ptr<MultimediaFile> f, const ObjRef *annotRef, const SoundFormat &fmt)
    : file(std::move(f)), format(fmt) {
    if (annotRef) screenAnnot = *annotRef;
    playSettings->screenAnnot = screenAnnot;
    playSettings->windowType = windowType;
}

tavro::RefPtr<LinkSound> LinkSound::Parse(const PDFValue *sound, const PDFValue *stored, const ObjRef *annotRef) {
    if (!sound || !sound->isStream()) {
        EmitEngineError(errSyntaxError, -1, "Bad Sound Dictionary");
        return nullptr;
    }
    SoundFormat fmt;
    if (!fmt.read(sound)) return nullptr;
    auto file = std::make_unique<MultimediaFile>(sound, tavro::MakeDynString("audio/pcm").get(), stored);
    if (!file->IsOk()) return nullptr;
    return tavro::MakeRef<LinkSound>(std::move(file), annotRef, fmt);
}

int LinkSound::buildWaveFile(CachedBlockStream *output) {
    if (!output || !file || !file->hasEmbeddedStream()) return 0;
    SoundFormat fmt;
    if (!fmt.read(&file->stream)) return 0;
    Stream *samples = file->stream.getStream();
    CWaveMaker maker(fmt.rate, fmt.channels, fmt.bits, fmt.encoding);
    const int n = maker.getBytesPerSample();
    maker.Begin(output);
    samples->rewind();
    uint8_t sample[4];
    while (samples->readBlock(reinterpret_cast<char *>(sample), n) == n) {
        if ((maker.getSamplesWritten() + 1) * n > kMaxWaveData) {
            EmitEngineError(errSyntaxWarning, -1, "Sound stream is too long; the rest is left out");
            break;
        }
        maker.AddSample(sample);
    }
    samples->close();
    maker.Finish();
    file->stream.clear();
    file->stream.initStream(output);
    file->SetMimeType("audio/wav");
    return 1;
}

LinkRendition::LinkRendition(EngineDocument *doc, const PDFValue *action) {
    screenAnnot = tavro::RawRefEntry(action, "AN");
    playSettings->screenAnnot = screenAnnot;
    renditionRef = tavro::RawRefEntry(action, "R");
    tavro::ReadIntEntry(action, "OP", &operation);
    tavro::ScopedValue js;
    action->dictGetResolved("JS", &js);
    script.reset(tavro::ReadScriptValue(&js.get()));

    XRefTable *xref = doc ? doc->getXRef() : nullptr;
    RefKeyedCache<Rendition> *cache = Rendition::cacheOf(xref);
    if (renditionRef.num > 0 && cache) rendition.reset(cache->find(renditionRef));
    if (!rendition) {
        tavro::ScopedValue r;
        action->dictGetResolved("R", &r);
        if (r->isDict()) {
            rendition = tavro::MakeRef<Rendition>(renditionRef);
            if (!rendition->Parse(&r.get()))
                rendition = nullptr;
            else if (renditionRef.num > 0)
                RenditionCache::add(doc, rendition.get());
        }
    }
    if ((operation == 0 || operation == 4) && !rendition) operation = -1;
    if (operation >= 0 && operation <= 4 && screenAnnot.num <= 0) operation = -1;
    if (operation == -1 && !script.isSet())
        EmitEngineError(errSyntaxError, -1, "Rendition action is missing both the OP and JS key ");
}

LinkRendition::~LinkRendition() = default;

MultimediaFile *LinkRendition::GetMediaFile() const {
    return rendition && rendition->clip ? rendition->clip->file.get() : nullptr;
}

int LinkRendition::GetAreaCount() const { return rendition ? int(rendition->areas.size()) : 0; }

MediaSubtitleInfo *LinkRendition::GetArea(int i) const {
    return i >= 0 && i < GetAreaCount() ? rendition->areas[size_t(i)].get() : nullptr;
}

bool LinkRendition::HasCompanionAnimation() const { return rendition && rendition->animation.num > 0; }

ObjRef LinkRendition::GetCompanionAnimation() const { return rendition ? rendition->animation : ObjRef{0, 0}; }

bool IsSameMultiPageSubtitleSet(const LinkAction *a, const LinkAction *b) {
    if (!a || !b || a->GetKind() != actionRendition || b->GetKind() != actionRendition) return false;
    const auto *ra = static_cast<const LinkRendition *>(a);
    const auto *rb = static_cast<const LinkRendition *>(b);
    // Renditions of one object share the cached parse.
    if (!ra->rendition || ra->rendition != rb->rendition) return false;
    const int count = ra->GetAreaCount();
    if (count == 0) return false;
    const int firstPage = ra->GetArea(0)->pageNum;
    for (int i = 1; i < count; ++i)
        if (ra->GetArea(i)->pageNum != firstPage) return true;
    return false;
}

void LinkRendition::SetScreenQuads(const MediaPoint *points, int count) {
    screenQuads.clear();
    if (points && count > 0) screenQuads.assign(points, points + count);
}

LinkSlideImages::LinkSlideImages(std::unique_ptr<MultimediaFile> f, const ObjRef *annotRef) : file(std::move(f)) {
    if (annotRef) screenAnnot = *annotRef;
}

// ---------------------------------------------------------------------------
// RichMedia annotations

namespace {

const char *SubtypeName(const PDFValue *dict, PDFValue *holder) {
    holder->clear();
    if (dict->isDict()) dict->dictGetResolved("Subtype", holder);
    return holder->isName() ? holder->getName() : nullptr;
}

// The RichMedia content kind ("Flash", "Sound", "Video", ...), or "".
std::string RichMediaKind(const PDFValue *content) {
    tavro::ScopedValue holder, configs, config, instances, instance;
    if (const char *k = SubtypeName(content, &holder)) return k;
    content->dictGetResolved("Configurations", &configs);
    if (configs->isArray() && configs->arrayGetLength() > 0) configs->arrayGetResolved(0, &config);
    if (const char *k = SubtypeName(&config.get(), &holder)) return k;
    if (config->isDict()) config->dictGetResolved("Instances", &instances);
    if (instances->isArray() && instances->arrayGetLength() > 0) instances->arrayGetResolved(0, &instance);
    if (const char *k = SubtypeName(&instance.get(), &holder)) return k;
    return "";
}

// The last four characters of a name, a..z upper-cased.
std::u16string NameSuffix(const DynString *name) {
    std::u16string wide;
    if (name) {
        char16_t *w = TextStringToWide(name);
        if (w) {
            wide = w;
            free(w);
        }
    }
    constexpr size_t kSuffix = 4;
    if (wide.size() > kSuffix) wide = wide.substr(wide.size() - kSuffix);
    for (char16_t &c : wide)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return wide;
}

SoundFormat RichMediaSoundFormat() { return SoundFormat{}; }

tavro::LinkActionPtr MediaActionForAsset(std::unique_ptr<MultimediaFile> file, const DynString *assetName,
                                         const std::string &kind, const ObjRef *annotRef) {
    const char *mime = file->getMimeText();
    if (!std::strcmp(mime, "application/x-shockwave-flash") && kind == "Flash")
        return tavro::MakeRef<LinkMovie>(std::move(file), annotRef);
    if (StartsWith(mime, "audio/")) return tavro::MakeRef<LinkSound>(std::move(file), annotRef, RichMediaSoundFormat());
    if (StartsWith(mime, "video/")) return tavro::MakeRef<LinkMovie>(std::move(file), annotRef);
    const std::u16string suffix = NameSuffix(file->fileName.isSet() ? file->fileName.get() : assetName);
    if (suffix == u".SWF" && kind == "Flash") {
        file->SetMimeType("application/x-shockwave-flash");
        return tavro::MakeRef<LinkMovie>(std::move(file), annotRef);
    }
    if (suffix == u".ZIP") {
        file->SetMimeType("application/vnd.tavro.zip-slideshow");
        return tavro::MakeRef<LinkSlideImages>(std::move(file), annotRef);
    }
    if (suffix == u".M4A" || kind == "Sound")
        return tavro::MakeRef<LinkSound>(std::move(file), annotRef, RichMediaSoundFormat());
    if (kind == "Video") return tavro::MakeRef<LinkMovie>(std::move(file), annotRef);
    return nullptr;
}

// RichMediaSettings / Activation / Presentation / Window: a floating window.
void ApplyRichMediaWindow(const PDFValue *annot, LinkMovie *movie) {
    tavro::ScopedValue settings, activation, presentation, window;
    annot->dictGetResolved("RichMediaSettings", &settings);
    if (!settings->isDict()) return;
    settings->dictGetResolved("Activation", &activation);
    if (!activation->isDict()) return;
    activation->dictGetResolved("Presentation", &presentation);
    if (!presentation->isDict()) return;
    presentation->dictGetResolved("Window", &window);
    if (!window->isDict()) return;
    movie->windowType = 0;
    int32_t *sizes[2] = {&movie->width, &movie->height};
    const char *keys[2] = {"Width", "Height"};
    for (int i = 0; i < 2; ++i) {
        *sizes[i] = 0;
        tavro::ScopedValue d;
        window->dictGetResolved(keys[i], &d);
        if (d->isDict()) tavro::ReadIntEntry(&d.get(), "Default", sizes[i]);
    }
}

}  // namespace

tavro::LinkActionPtr LinkAction::ParseRichMedia(EngineDocument *, const PDFValue *annot, const ObjRef *annotRef) {
    tavro::ScopedValue content;
    if (annot && annot->isDict()) annot->dictGetResolved("RichMediaContent", &content);
    if (!content->isDict()) {
        EmitEngineError(errSyntaxError, -1, "Bad annotation action");
        return nullptr;
    }
    const std::string kind = RichMediaKind(&content.get());
    tavro::ScopedValue assets, names;
    content->dictGetResolved("Assets", &assets);
    if (assets->isDict()) assets->dictGetResolved("Names", &names);
    tavro::LinkActionPtr action;
    if (names->isArray()) {
        for (int i = 1; i < names->arrayGetLength() && !action; i += 2) {
            tavro::ScopedValue value, raw, name;
            names->arrayGetResolved(i, &value);
            if (!value->isDict()) continue;
            names->arrayGetRaw(i, &raw);
            names->arrayGetResolved(i - 1, &name);
            auto file = std::make_unique<MultimediaFile>(&value.get(), nullptr, &raw.get());
            action =
                MediaActionForAsset(std::move(file), name->isString() ? name->getString() : nullptr, kind, annotRef);
        }
    }
    if (!action || !action->IsOk()) return nullptr;
    if (auto *movie = dynamic_cast<LinkMovie *>(action.get())) ApplyRichMediaWindow(annot, movie);
    return action;
}

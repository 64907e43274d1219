// Do (image, form and PostScript XObjects), inline images, and text hidden
// by optional content.
#include <cstdlib>
#include <cstring>

#include "content/ContentInterpreter.h"
#include "content/ContentLexer.h"
#include "content/GfxDrawState.h"
#include "content/GfxOpList.h"
#include "content/GfxResourceScope.h"
#include "content/GfxXObject.h"
#include "content/ImageColorLookup.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/TokenLexer.h"
#include "document/OptContentConfig.h"

namespace {

constexpr int kReadChunk = 65536;

// Bytes of image data a row holds, or -1 when the size cannot be right.
int64_t InlineRowBytes(GfxImageXObject *image) {
    int64_t bitsPerRow = image->getWidth();
    if (!image->isImageMask()) {
        bitsPerRow = tavro::CheckedMul(bitsPerRow, image->getColorLookup()->getComponentCount());
        bitsPerRow = bitsPerRow < 0 ? -1 : tavro::CheckedMul(bitsPerRow, image->getBits());
    }
    return bitsPerRow < 0 ? -1 : (bitsPerRow + 7) / 8;
}

// The image data decoded into a buffer of exactly the image's size; data
// that ends early is zero-filled. Null when the size is out of bounds.
char *ReadInlineData(GfxImageXObject *image, Stream *str, int *length) {
    const int64_t rowBytes = InlineRowBytes(image);
    const int64_t size = rowBytes < 0 ? -1 : tavro::CheckedMul(rowBytes, image->getHeight());
    // The recorded list accounts for the data in an int.
    if (size < 0 || !tavro::SizeFits(size, 1) || size > INT32_MAX - kReadChunk) return nullptr;
    auto *data = static_cast<char *>(tavro::TryAllocArray(size > 0 ? size : 1, 1));
    if (!data) return nullptr;
    str->rewind();
    int64_t got = 0;
    while (got < size) {
        const int want = static_cast<int>(size - got < kReadChunk ? size - got : kReadChunk);
        const int n = str->readBlock(data + got, want);
        if (n <= 0) break;
        got += n;
    }
    memset(data + got, 0, static_cast<size_t>(size - got));
    str->close();
    *length = static_cast<int>(size);
    return data;
}

}  // namespace

void ContentInterpreter::opXObject(PDFValue *args) {
    const char *name = args[0].getName();
    GfxXObject *found = nullptr;
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend() && !found; ++it)
        found = (*it)->findXObject(name);
    if (!found) {
        EmitEngineError(errSyntaxError, -1, "XObject '{0:s}' is unknown", name);
        EmitEngineError(errSyntaxError, getPosition(), "XObject '{0:s}' is wrong type", name);
        return;
    }
    if (currentList) {
        if (found->getKind() != xobjPlaceholder) {
            record(std::make_unique<GfxOpXObject>(tavro::XObjectPtr::share(found)));
        }
        return;
    }
    drawXObject(found);
}

void ContentInterpreter::drawXObject(GfxXObject *xObject) {
    if (!contentVisible && !outputDev->needsHiddenCharCount()) return;
    switch (xObject->getKind()) {
        case xobjImage: {
            if (!contentVisible && !outputDev->needsHiddenImages()) return;
            const ObjRef ref = xObject->getCacheKey();
            if (!outputDev->isObjectVisible(0, 0, 1, 1, visibleImage, nullptr, state.get(), &ref)) return;
            if (outputDev->takesImageXObjects())
                outputDev->paintImageXObject(state.get(), xObject);
            else if (outputDev->needsNonText())
                drawImageXObject(static_cast<GfxImageXObject *>(xObject));
            break;
        }
        case xobjForm: {
            const int32_t num = xObject->getValue()->isReference() ? xObject->getValue()->getRefNum() : 0;
            if (outputDev->handlesFormReferences() && num != 0)
                outputDev->paintFormReference(num, xObject->getValue()->getRefGen());
            else
                drawFormXObject(static_cast<GfxFormXObject *>(xObject));
            break;
        }
        case xobjPostScript: {
            auto *ps = static_cast<GfxPSXObject *>(xObject);
            outputDev->paintPostScriptXObject(const_cast<PDFValue *>(ps->getValue()),
                                              const_cast<PDFValue *>(ps->getLevel1()));
            break;
        }
        default: EmitEngineError(errSyntaxError, getPosition(), "XObject subtype is missing or wrong type"); break;
    }
}

void ContentInterpreter::drawImageXObject(GfxImageXObject *image) {
    if (!outputDev->acceptImage(state.get(), image)) return;
    const bool outerVisible = contentVisible;
    if (image->getMembership() && !image->getMembership()->isVisible()) {
        if (!outputDev->needsHiddenCharCount()) return;
        contentVisible = false;
    }
    PDFValue *stream = const_cast<PDFValue *>(image->getValue());
    GfxImageXObject *mask = image->getMaskImage();
    if (image->isImageMask()) {
        if (state->getFillColorSpace()->getKind() == csPattern)
            fillImageMaskWithPattern(stream, image->getWidth(), image->getHeight(), image->isMaskDecodeInverted(),
                                     false);
        else
            outputDev->paintImageMask(state.get(), stream, image->getWidth(), image->getHeight(),
                                      image->isMaskDecodeInverted(), false);
    } else if (image->hasSoftMask() && mask) {
        outputDev->paintSoftMaskedImage(state.get(), stream, image->getWidth(), image->getHeight(),
                                        image->getColorLookup(), const_cast<PDFValue *>(mask->getValue()),
                                        mask->getWidth(), mask->getHeight(), mask->getColorLookup(),
                                        mask->hasMatte() ? mask->getMatteColor() : nullptr);
    } else if (image->hasExplicitMask()) {
        if (mask && mask->isImageMask())
            outputDev->paintMaskedImage(state.get(), stream, image->getWidth(), image->getHeight(),
                                        image->getColorLookup(), const_cast<PDFValue *>(mask->getValue()),
                                        mask->getWidth(), mask->getHeight(), mask->isMaskDecodeInverted());
    } else {
        outputDev->paintImage(state.get(), stream, image->getWidth(), image->getHeight(), image->getColorLookup(),
                              image->hasColorKeyMask() ? image->getColorKeyRanges() : nullptr, false);
    }
    contentVisible = outerVisible;
}

void ContentInterpreter::drawFormXObject(GfxFormXObject *form) {
    if (nestingDepth > kMaxFormNesting) return;
    const double *box = form->getBBox();
    const double *matrix = form->getMatrix();
    if (!outputDev->isObjectVisible(box[0], box[1], box[2], box[3], visibleForm, matrix, state.get(), nullptr)) return;
    const bool outerVisible = contentVisible;
    if (form->getMembership() && !form->getMembership()->isVisible()) {
        if (!outputDev->needsHiddenCharCount()) return;
        contentVisible = false;
    }
    GfxOpList *outerList = currentList;
    bool skip = false;
    const tavro::OpListPtr list = formOpList(form, &skip);
    if (skip) {
        contentVisible = outerVisible;
        return;
    }
    currentList = list.get();
    ++nestingDepth;
    PDFValue *content = const_cast<PDFValue *>(form->getValue());
    outputDev->beginFormXObject(state.get(), content, matrix, box, false);
    drawForm({.content = content,
              .resources = form->getResourceScope(),
              .matrix = matrix,
              .box = box,
              .transparencyGroup = form->isTransparencyGroup(),
              .blendSpace = form->getGroupColorSpace(),
              .isolated = form->isIsolated(),
              .knockout = form->isKnockout()});
    outputDev->endFormXObject(state.get(), content, false);
    --nestingDepth;
    currentList = outerList;
    contentVisible = outerVisible;
}

void ContentInterpreter::opBeginImage() {
    bool hasLength = false;
    Stream *str = lexer->readInlineImage(&hasLength);
    if (!str) return;
    GfxResourceScope *scope = resourceScopes.empty() ? nullptr : resourceScopes.back();
    if (tavro::RefPtr<GfxImageXObject> image = GfxImageXObject::parseInline(str, xref, scope)) {
        if (currentList) {
            int length = 0;
            if (char *data = ReadInlineData(image.get(), str, &length))
                record(std::make_unique<GfxOpBeginImage>(std::move(image), data, length));
            else
                EmitEngineError(errSyntaxError, getPosition(), "Bad image parameters");
        } else {
            drawInlineImage(image.get(), str);
        }
    }
    // Skip to the end of the inline data: EI followed by white space.
    if (hasLength) {
        while (str->readByte() >= 0) {}
        delete str;
        str = nullptr;
    }
    Stream *source = str ? str->getUndecodedStream() : nullptr;
    auto next = [&]() { return source ? source->readByte() : lexer->readByte(); };
    int prev = next();
    int c = prev < 0 ? -1 : next();
    while (c >= 0 && !(prev == 'E' && c == 'I' && (lexer->peekByte() < 0 || IsPDFWhitespace(lexer->peekByte())))) {
        prev = c;
        c = next();
    }
    delete str;
}

void ContentInterpreter::drawInlineImage(GfxImageXObject *image, Stream *str) {
    PDFValue value;
    value.initStream(str);
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (contentVisible && outputDev->acceptImage(state.get(), image)) {
        if (!image->isImageMask())
            outputDev->paintImage(state.get(), &value, width, height, image->getColorLookup(), nullptr, true);
        else if (state->getFillColorSpace()->getKind() == csPattern)
            fillImageMaskWithPattern(&value, width, height, image->isMaskDecodeInverted(), true);
        else
            outputDev->paintImageMask(state.get(), &value, width, height, image->isMaskDecodeInverted(), true);
        return;
    }
    // The data is part of the content: read past it.
    const int64_t rowBytes = InlineRowBytes(image);
    str->rewind();
    for (int64_t i = 0, total = rowBytes < 0 ? 0 : rowBytes * height; i < total && str->readByte() >= 0; ++i) {}
    str->close();
}

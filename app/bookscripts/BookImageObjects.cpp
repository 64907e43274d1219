#include "bookscripts/BookImageObjects.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "annotations/stamps/ImageFileObject.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "core/DynStringPtr.h"
#include "core/PDFDate.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpImageCodec.h"
#include "writer/Encoders.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EmbeddedFileStore.h"
#include "writer/update/EmbeddedFileTree.h"
#include "writer/update/StreamEncoders.h"

namespace tavro {
namespace {

struct Editing {
    explicit Editing(CPDFBook &book) {
        UpdateEditingService *editing = UpdateEditingOf(book);
        if (!book.IsOpen() || !editing || !editing->writer() || !editing->editor()) return;
        writer = editing->writer();
        editor = editing->editor();
        document = book.m_renderer->m_doc.get();
        docLock = &book.m_renderer->m_docLock;
    }
    bool usable() const { return editor != nullptr; }

    XTavroIncrementalWriter *writer = nullptr;
    CDocUpdateEditor *editor = nullptr;
    EngineDocument *document = nullptr;
    std::recursive_mutex *docLock = nullptr;
};

// A finished chain as the value of a new writer object (its number), or,
// with asHandle, the unfinished chain registered as an editor handle.
int32_t Finish(const Editing &e, std::unique_ptr<CEncoder> chain, bool asHandle) {
    if (asHandle) return e.editor->AddChainHandle(std::move(chain));
    Stream *stream = e.editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return 0;
    XPDObj *obj = e.writer->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return obj->srcNum;
}

bool EndsWithJpg(const std::string &path) {
    static constexpr size_t kSuffix = 4;
    return path.size() >= kSuffix && strcasecmp(path.c_str() + path.size() - kSuffix, ".jpg") == 0;
}

int32_t ImageFromBitmap(const Editing &e, plat::Bitmap &bitmap, bool asHandle) {
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    const plat::PixelFormat format = bitmap.GetPixelFormat();
    const bool indexed = format == plat::PixelFormat1bppIndexed || format == plat::PixelFormat8bppIndexed;
    const bool alpha = format == plat::PixelFormat32bppARGB;
    const int bits = format == plat::PixelFormat1bppIndexed ? 1 : indexed ? 8 : 24;
    const plat::PixelFormat lockFormat = indexed || alpha ? format : plat::PixelFormat24bppRGB;
    plat::BitmapData data;
    if (width <= 0 || height <= 0 || bitmap.LockBits(nullptr, plat::ImageLockModeRead, lockFormat, &data) != plat::Ok)
        return 0;
    struct Unlock {
        plat::Bitmap &bitmap;
        plat::BitmapData &data;
        ~Unlock() { bitmap.UnlockBits(&data); }
    } unlock{bitmap, data};

    int32_t mask = 0;
    if (alpha) {
        std::unique_ptr<CEncoder> chain = e.editor->NewImageXObject(width, height, 8, imageEncodeFlate, nullptr, 0, 0);
        if (!chain) return 0;
        std::vector<uint8_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            const uint8_t *pixels = data.Scan0 + size_t(y) * size_t(data.Stride);
            for (int x = 0; x < width; ++x) row[size_t(x)] = pixels[size_t(x) * 4 + 3];
            if (chain->Put(row.data(), width) != width) {
                AbortStreamEncoder(std::move(chain));
                return 0;
            }
        }
        if (!(mask = Finish(e, std::move(chain), false))) return 0;
    }
    std::vector<uint8_t> palette;
    if (indexed) {
        plat::ColorPalette colors;
        if (bitmap.GetPalette(&colors) != plat::Ok) return 0;
        for (plat::ARGB c : colors.Entries)
            palette.insert(palette.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
    std::unique_ptr<CEncoder> chain =
        e.editor->NewImageXObject(width, height, bits, imageEncodeFlate, palette.empty() ? nullptr : palette.data(),
                                  int(palette.size() / 3), mask);
    if (!chain) {
        if (mask) e.writer->DeleteObjectByNumber(mask, -1);
        return 0;
    }
    const int rowBytes = indexed ? (width * bits + 7) / 8 : width * 3;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    const int pixelBytes = alpha ? 4 : 3;
    bool ok = true;
    for (int y = 0; ok && y < height; ++y) {
        const uint8_t *pixels = data.Scan0 + size_t(y) * size_t(data.Stride);
        const uint8_t *put = pixels;
        if (!indexed) {
            // Blue, green, red (and alpha) to red, green, blue.
            for (int x = 0; x < width; ++x) {
                const uint8_t *p = pixels + size_t(x) * size_t(pixelBytes);
                row[size_t(x) * 3] = p[2];
                row[size_t(x) * 3 + 1] = p[1];
                row[size_t(x) * 3 + 2] = p[0];
            }
            put = row.data();
        }
        ok = chain->Put(put, rowBytes) == rowBytes;
    }
    if (!ok) {
        AbortStreamEncoder(std::move(chain));
        if (mask) e.writer->DeleteObjectByNumber(mask, -1);
        return 0;
    }
    const int32_t result = Finish(e, std::move(chain), asHandle);
    if (!result && mask) e.writer->DeleteObjectByNumber(mask, -1);
    return result;
}

int32_t ImageFromFile(CPDFBook &book, const std::string &path, bool asHandle) {
    Editing e(book);
    if (!e.usable()) return 0;
    plat::Status status = plat::Ok;
    std::unique_ptr<plat::Bitmap> bitmap = plat::LoadImageFile(path, &status);
    std::lock_guard<std::recursive_mutex> doc(*e.docLock);
    if (!bitmap) {
        // What the drawing layer cannot read (TIFF) the stamps' writer may.
        return asHandle ? 0 : WriteImageFileObject(e.editor, e.writer, path.c_str());
    }
    if (EndsWithJpg(path) && bitmap->GetPixelFormat() == plat::PixelFormat24bppRGB) {
        std::unique_ptr<CEncoder> chain =
            e.editor->NewImageXObject(bitmap->GetWidth(), bitmap->GetHeight(), 24, imageEncodeDCT, nullptr, 0, 0);
        if (chain) {
            if (CopyFileIntoStream(path, chain.get())) {
                if (const int32_t result = Finish(e, std::move(chain), asHandle)) return result;
            } else {
                AbortStreamEncoder(std::move(chain));
            }
        }
    }
    return ImageFromBitmap(e, *bitmap, asHandle);
}

// The embedded-file stream of the file, written whole; null when it could
// not be read or written (the stream then aborted).
std::unique_ptr<CEncoder> EmbeddedFileStream(CEmbeddedFileTree &tree, const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // PDF date strings, in the local zone as the current date is written.
    tzset();
    auto format = [](time_t t) {
        struct tm parts;
        if (!localtime_r(&t, &parts)) return std::string();
        const tavro::DynStringPtr date(CurrentPDFDateString(parts, timezone / 60));
        return date ? date->toStdString() : std::string();
    };
    // The file's status change is the nearest Linux keeps to a creation time.
    const std::string created = format(st.st_ctime), modified = format(st.st_mtime);
    std::unique_ptr<CEncoder> chain =
        tree.NewEmbeddedFileStream(int64_t(st.st_size), created.c_str(), modified.c_str());
    if (!chain) return nullptr;
    if (CopyFileIntoStream(path, chain.get())) return chain;
    AbortStreamEncoder(std::move(chain));
    return nullptr;
}

CEmbeddedFileTree TreeOf(const Editing &e) {
    CEmbeddedFileTree tree;
    tree.document = e.document;
    tree.editor = e.editor;
    tree.writer = e.writer;
    return tree;
}

}  // namespace

bool CopyFileIntoStream(const std::string &path, CEncoder *chain) {
    std::unique_ptr<FILE, int (*)(FILE *)> file(fopen(path.c_str(), "rb"), fclose);
    if (!file || !chain) return false;
    std::vector<uint8_t> block(kFileCopyBlock);
    for (;;) {
        const size_t n = fread(block.data(), 1, block.size(), file.get());
        if (n > 0 && chain->Put(block.data(), int(n)) != int(n)) return false;
        if (n < block.size()) return !ferror(file.get());
    }
}

int32_t AddImageFromFile(CPDFBook &book, const std::string &path) { return ImageFromFile(book, path, false); }
int32_t AddImageHandleFromFile(CPDFBook &book, const std::string &path) { return ImageFromFile(book, path, true); }

int32_t AddImageFromBitmap(CPDFBook &book, plat::Bitmap &bitmap) {
    Editing e(book);
    if (!e.usable()) return 0;
    std::lock_guard<std::recursive_mutex> doc(*e.docLock);
    return ImageFromBitmap(e, bitmap, false);
}

int32_t AddImageHandleFromBitmap(CPDFBook &book, plat::Bitmap &bitmap) {
    Editing e(book);
    if (!e.usable()) return 0;
    std::lock_guard<std::recursive_mutex> doc(*e.docLock);
    return ImageFromBitmap(e, bitmap, true);
}

int32_t AttachFile(CPDFBook &book, const std::string &path) {
    Editing e(book);
    if (!e.usable()) return 0;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int32_t num;
    {
        std::lock_guard<std::recursive_mutex> doc(*e.docLock);
        CEmbeddedFileTree tree = TreeOf(e);
        std::unique_ptr<CEncoder> chain = EmbeddedFileStream(tree, path);
        if (!chain) return 0;
        const std::u16string wide = plat::Utf8ToUtf16(name);
        num = tree.AddStream(wide.c_str(), name.c_str(), wide.c_str(), std::move(chain));
    }
    if (num > 0) {
        book.m_modified = 1;
        if (book.m_embeddedFiles) book.LoadEmbeddedFiles(e.document);
    }
    return num;
}

int32_t NewEmbeddedFileHandle(CPDFBook &book, const std::string &path) {
    Editing e(book);
    if (!e.usable()) return 0;
    std::lock_guard<std::recursive_mutex> doc(*e.docLock);
    CEmbeddedFileTree tree = TreeOf(e);
    std::unique_ptr<CEncoder> chain = EmbeddedFileStream(tree, path);
    return chain ? Finish(e, std::move(chain), true) : 0;
}

int32_t ImportPageAsForm(CPDFBook &book, const std::string &path, int page, double *rect, int *rotate) {
    Editing e(book);
    if (!e.usable() || path.empty()) return 0;
    std::lock_guard<std::recursive_mutex> doc(*e.docLock);
    return e.editor->ImportPageAsFormFromFile(path.c_str(), page, rect, rotate);
}

}  // namespace tavro

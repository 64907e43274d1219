// Permission gates, paths, temporary names and dictionary text of a book.
#include <cstdio>
#include <cstdlib>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocumentKey.h"
#include "book/EngineStartup.h"
#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "document/EngineDocument.h"

namespace {

constexpr const char16_t *kStreamFileName = u"/doc.tmp";

}  // namespace

bool CPDFBook::CanModify() { return m_renderer && m_renderer->OkToChange() && !m_locked; }

bool CPDFBook::CanCopy() { return m_renderer && m_renderer->OkToCopy(); }

bool CPDFBook::CanEditAnnots() { return m_renderer && m_renderer->OkToEditAnnots() && !m_locked; }

std::u16string CPDFBook::GetFilePath() {
    if (!m_renderer || !m_renderer->m_doc) return {};
    const DynString *name = m_renderer->m_doc->getFileName();
    if (name && name->getLength() > 0)
        return plat::Utf8ToUtf16(std::string(name->getCString(), size_t(name->getLength())));
    return plat::Utf8ToUtf16(m_tempFolder) + kStreamFileName;
}

std::u16string CPDFBook::GetDisplayName() const { return IsOpen() ? m_displayName : std::u16string(); }

bool CPDFBook::IsTemporaryDocument() const { return !m_displayName.empty() || m_untitled; }

std::string CPDFBook::MakeTempFilePath(const std::string &sourceName, const char *suffix) {
    std::string path = GetAppTempFolder() + "/" + MakeDocumentKey(sourceName);
    if (suffix) path += suffix;
    m_tempFiles[sourceName] = path;
    return path;
}

bool CPDFBook::HasSignedFields() {
    return IsOpen() && m_formModel && m_formModel->HasFieldTree() && m_formModel->HasSignedSignature();
}

int CPDFBook::GetDictString(const PDFValue *dict, const char *key, char16_t *buffer, int bufferSize) {
    std::u16string text;
    if (dict && dict->isDict() && key) {
        PDFValue value;
        dict->dictGetResolved(key, &value);
        if (value.isString()) {
            const DynString *s = value.getString();
            text = DecodeTextWithBom(reinterpret_cast<const uint8_t *>(s->getCString()), size_t(s->getLength()));
        }
        value.clear();
    } else if (!dict && key && IsOpen()) {
        const std::string name = key;
        if (name == "_FILE_LENGTH_") {
            char number[32];
            snprintf(number, sizeof number, "%ld", long(m_renderer->m_doc->getBaseStream()->getLength()));
            text = plat::Utf8ToUtf16(number);
        } else if (name == "_FILE_PATH_" && !m_untitled && m_displayName.empty() && m_renderer->OkToSave()) {
            text = GetFilePath();
        }
    }
    if (!buffer) return int(text.size());
    if (bufferSize <= 0) return 0;
    const int copied = std::min(int(text.size()), bufferSize - 1);
    text.copy(buffer, size_t(copied));
    buffer[copied] = 0;
    return copied;
}

// The document's private player settings: catalog PieceInfo, its
// TavroPlayer entry, that entry's Private dictionary.
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"

namespace {

constexpr int kColorComponents = 3;

}  // namespace

bool CPDFBook::GetPlayerSetting(const char *key, PDFValue *value) {
    if (!IsOpen()) return false;
    std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
    XRefTable *xref = m_renderer->m_doc->getXRef();
    PDFValue catalog, piece, player, priv;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    if (catalog.isDict()) catalog.dictGetResolved("PieceInfo", &piece);
    if (piece.isDict()) piece.dictGetResolved("TavroPlayer", &player);
    if (player.isDict()) player.dictGetResolved("Private", &priv);
    if (priv.isDict()) priv.dictGetResolved(key, value);
    priv.clear();
    player.clear();
    piece.clear();
    catalog.clear();
    return !value->isNone() && !value->isNull();
}

int CPDFBook::GetSubtitleHighlightAlpha() {
    PDFValue v;
    GetPlayerSetting("Subtitle.Highlight.Alpha", &v);
    const int alpha = v.isInt() ? v.getInt() : 0;
    v.clear();
    return alpha;
}

int CPDFBook::GetQACheckOnClick() {
    PDFValue v;
    GetPlayerSetting("QA.CheckOnClick", &v);
    const int check = v.isBool() ? (v.getBool() ? 1 : 0) : -1;
    v.clear();
    return check;
}

int CPDFBook::GetSubtitleHighlightColor(int *buffer) {
    PDFValue v;
    GetPlayerSetting("Subtitle.Highlight.Color", &v);
    int result = 0;
    if (v.isArray()) {
        if (!buffer) {
            result = v.arrayGetLength();
        } else {
            for (int i = 0; i < kColorComponents && i < v.arrayGetLength(); ++i) {
                PDFValue item;
                v.arrayGetResolved(i, &item);
                if (item.isInt()) {
                    buffer[i] = item.getInt();
                    ++result;
                }
                item.clear();
            }
        }
    }
    v.clear();
    return result;
}

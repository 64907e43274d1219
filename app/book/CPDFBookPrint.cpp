// Print jobs: the permission check around the renderer's job, and the
// notice of the pages printed.
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"

int CPDFBook::BeginPrint(const char16_t *printerName, int firstPage, int lastPage, const int *ranges, int rangeCount,
                         int copies) {
    m_printJob = 0;
    if (!IsOpen()) return 0;
    if (!m_renderer->OkToPrint()) {
        m_renderer->GetSecurityErrorText(&m_errorText, &m_errorCode);
        return 0;
    }
    // Printer names are used as given.
    m_printJob = m_renderer->BeginPrint(printerName, firstPage, lastPage, ranges, rangeCount, copies) > 0 ? 1 : 0;
    return m_printJob;
}

int CPDFBook::EndPrint(const char16_t *printerName, int firstPage, int lastPage, const int *ranges, int rangeCount,
                       int copies) {
    if (!IsOpen() || !m_renderer->OkToPrint()) return 0;
    m_printJob = 0;
    const int result = m_renderer->EndPrint(printerName, firstPage, lastPage, ranges, rangeCount, copies);
    if (m_bookView) m_bookView->PostEvent(DOC_EVENT_PRINTED, lastPage - firstPage + 1);
    return result;
}

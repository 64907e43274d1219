#pragma once
// The appearance a field editor saved when it opened, put back when the edit
// is abandoned.
class PageAnnotEditor;
class PageAnnotation;
class PDFValue;

// Restores saved as annot's appearance and records the change of its
// rectangle on page; the caller holds the editor's page.
void RestoreSavedAppearance(PageAnnotEditor *service, int page, PageAnnotation *annot, const PDFValue &saved);

#pragma once
// The module's strings of Save As Type (editormodule/strings/*.tsv).
#include <initializer_list>

namespace tavro {

enum SaveAsString : int {
    kStrOfficeFilterBase = 20,  // + format: 25 Word, 26 PowerPoint, 27 Excel
    kStrSavingFile = 29,
    kStrSaveSucceeded = 30,
    kStrSaveFailed = 31,
    kStrSaveAsTitle = 40,
    kStrFileNotFound = 43,
    kStrHorizontal = 44,
    kStrVertical = 45,
    kStrHwpFilter = 46,
    kStrHtmlFolderTitle = 47,
    kStrImageFolderTitle = 48,
    kStrTextFilter = 49,
    kStrLibraryMissing = 50,
    // The controls of the dialog (template 3015), the format names too.
    kStrFormatText = 30151,
    kStrFormatImage = 30152,
    kStrFormatHtml = 30153,
    kStrFormatHwp = 30154,
    kStrFormatPowerPoint = 30155,
    kStrFormatWord = 30156,
    kStrFormatExcel = 30157,
    kStrSaveAsStart = 30158,
    kStrSaveAsEnd = 30159,
    kStrSaveAsSize = 30160,
    kStrSaveAsRatio = 30161,
    kStrSaveAsPixel = 30162,
    kStrHtmlErrorCode = 30164,
    kStrSaveAsOk = 4001,
    kStrSaveAsCancel = 5137,
};

constexpr std::initializer_list<int> kSaveAsCaptions = {kStrSaveAsTitle,
                                                        kStrFormatText,
                                                        kStrFormatImage,
                                                        kStrFormatHtml,
                                                        kStrFormatHwp,
                                                        kStrFormatPowerPoint,
                                                        kStrFormatWord,
                                                        kStrFormatExcel,
                                                        kStrSaveAsStart,
                                                        kStrSaveAsEnd,
                                                        kStrSaveAsSize,
                                                        kStrSaveAsRatio,
                                                        kStrSaveAsPixel,
                                                        kStrHorizontal,
                                                        kStrVertical,
                                                        kStrSaveAsOk,
                                                        kStrSaveAsCancel,
                                                        38 /* end before start */,
                                                        39 /* page number error */};

}  // namespace tavro

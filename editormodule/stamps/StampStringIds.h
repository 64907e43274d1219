#pragma once
// The ids of the header/footer and watermark dialogs' texts in the editor
// module's string table (editormodule/strings/*.tsv); the program shows the
// same dialogs with the same table.
namespace tavro::stamps {

enum StampString : int {
    kStrAlignLeft = 32,  // "Left", "Center", "Right": alignment and HPos
    kStrAlignCenter = 33,
    kStrAlignRight = 34,
    kStrVPosUp = 35,  // "Up", "Middle", "Bottom"
    kStrVPosMiddle = 36,
    kStrVPosBottom = 37,
    kStrNoWatermarkText = 5046,
    kStrNoWatermarkFile = 5047,
    kStrCannotCreateWatermark = 5048,
    kStrFooterCaption = 5053,
    kStrFooterPosition = 5054,
    kStrHeaderCaption = 5100,
    kStrHeaderPosition = 5101,
    kStrAdd = 5102,
    kStrDate = 5103,
    kStrPageNumber = 5104,
    kStrFont = 5105,
    kStrSize = 5106,
    kStrFullDocument = 5107,
    kStrSomePage = 5108,
    kStrOddSide = 5109,
    kStrEvenSide = 5110,
    kStrTop = 5111,
    kStrLeft = 5112,
    kStrRight = 5113,
    kStrBottom = 5114,
    kStrPreviewPage = 5115,
    kStrEnlargement = 5116,
    kStrHeaderApply = 5117,
    kStrHeaderCancel = 5118,
    kStrDelete = 5119,
    kStrWatermarkCaption = 5120,
    kStrWatermarkList = 5121,
    kStrTextType = 5122,
    kStrImageType = 5123,
    kStrColor = 5124,
    kStrAlign = 5125,
    kStrFile = 5126,
    kStrZoom = 5127,
    kStrRotation = 5128,
    kStrOpacity = 5129,
    kStrVPos = 5130,
    kStrHPos = 5131,
    kStrMove = 5132,
    kStrDiagonal = 5133,
    kStrBackground = 5134,
    kStrPrintout = 5135,
    kStrWatermarkApply = 5136,
    kStrWatermarkCancel = 5137,
    kStrPageCount = 5138,  // "/ %d Pages"
    kStrFileFilter = 5139,
    kStrMargins = 5140,
    kStrPages = 5141,
    kStrSourcePage = 5142,
    kStrRangeTo = 5143,
};

}  // namespace tavro::stamps

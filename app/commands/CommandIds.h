#pragma once
// Every command id of the program, once: the framework's, the frame's, the
// page view's and its tools', full screen's, and the ribbon controls that
// send notifications. An id is also the number of its caption string.
// Header-only, below the view and the shell, so that both use the same names.

namespace tavro {

// --- framework commands
constexpr int kCmdFileOpen = 57601;
constexpr int kCmdFileClose = 57602;
constexpr int kCmdFileSave = 57603;
constexpr int kCmdFileSaveAs = 57604;
constexpr int kCmdFilePrint = 57607;
constexpr int kCmdQuickPrint = 57608;
constexpr int kCmdDeselect = 57632;
constexpr int kCmdCopy = 57634;
constexpr int kCmdCut = 57635;
constexpr int kCmdPaste = 57637;
constexpr int kCmdSelectAll = 57642;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;
constexpr int kCmdAppAbout = 57664;
constexpr int kCmdAppExit = 57665;
constexpr int kCmdNextPane = 57680;
constexpr int kCmdPrevPane = 57681;

// --- the frame's window and look commands
constexpr int kCmdNormal = 141;
constexpr int kCmdWorkspace = 59394;
constexpr int kCmdFrameRightToLeft = 32839;
constexpr int kCmdFrameTheme = 32888;
constexpr int kCmdComposition = 32772;
constexpr int kCmdPaintOption = 32887;
constexpr int kCmdCustomizeQuickAccess = 9607;
// The looks; the full icon set shows with 32908..32912, the start look is 32911.
constexpr int kCmdFirstLook = 32900;
constexpr int kCmdLastLook = 32915;
constexpr int kCmdFirstFullIconLook = 32908;
constexpr int kCmdLastFullIconLook = 32912;
constexpr int kCmdStartLook = 32911;
// The ribbon's font sizes: default, normal, large, extra large.
constexpr int kCmdFirstFontSize = 32883;
constexpr int kCmdLastFontSize = 32886;

// --- the frame's document, search and service commands
constexpr int kCmdFindBox = 163;
constexpr int kCmdFindNext = 164;
constexpr int kCmdFindPrevious = 165;
constexpr int kCmdStopFind = 33108;
constexpr int kCmdPreferences = 167;
constexpr int kCmdEditContents = 205;
constexpr int kCmdAddAttachment = 209;
constexpr int kCmdApplyRedaction = 264;
constexpr int kCmdShortcut = 266;
constexpr int kCmdMakerHome = 267;
constexpr int kCmdProductHome = 268;
constexpr int kCmdConvertPdf = 296;
constexpr int kCmdConvertFromPdf = 297;
// Alt+N, a key of the frame with no caption and no handler.
constexpr int kCmdAltN = 114;
constexpr int kCmdCheckUpdates = 477;
constexpr int kCmdRunUpdater = 478;
constexpr int kCmdDownloadForm = 566;
constexpr int kCmdCustomerInquiry = 604;
constexpr int kCmdNewDocument = 605;
constexpr int kCmdLogin = 620;
constexpr int kCmdSecuredDocument = 667;
constexpr int kCmdUserTips = 700;
constexpr int kCmdManual = 703;
constexpr int kCmdDocumentProperties = 33072;
constexpr int kCmdMergeFile = 33102;
constexpr int kCmdAdvertisementClosed = 33260;
constexpr int kCmdShowAdvertisement = 33261;
constexpr int kCmdSignedDetail = 35001;
// The File backstage's stamp commands, the program's own ids.
constexpr int kCmdHeader = 36001;
constexpr int kCmdFooter = 36002;
constexpr int kCmdWatermark = 36003;
constexpr int kCmdRemoveWatermarks = 36004;
// The File backstage's rewrites of the open document, the program's own ids.
constexpr int kCmdSaveAsType = 36021;
constexpr int kCmdReduceFileSize = 36022;
constexpr int kCmdSetPassword = 36023;
constexpr int kCmdRemovePassword = 36024;
constexpr int kCmdSaveToTarget = 59395;
constexpr int kCmdAnnotExport = 59396;
constexpr int kCmdAnnotDeleteAll = 59397;

// --- panes: 589..596 toggle the pane of index id - 589
constexpr int kCmdFirstPaneToggle = 589;
constexpr int kCmdShowPane = 602;
constexpr int kCmdHidePane = 603;
constexpr int kCmdTogglePanes = 606;
constexpr int kCmdOutlineWindow = 33089;
constexpr int kCmdSearchWindow = 33090;
constexpr int kCmdBookmarksWindow = 33092;
constexpr int kCmdThumbnailsWindow = 33093;
constexpr int kCmdAnnotationsWindow = 33094;
constexpr int kCmdAttachmentsWindow = 33095;
constexpr int kCmdLayerWindow = 33327;

// --- annotation editing (the Annotation Edit tab)
constexpr int kCmdNoFill = 382;
constexpr int kCmdOpacityDown = 386;
constexpr int kCmdOpacityUp = 388;
constexpr int kCmdMoreTextColor = 32939;
constexpr int kCmdMoreLineColor = 32940;
constexpr int kCmdMoreFillColor = 32941;
constexpr int kCmdMoreEditTextColor = 31192;
constexpr int kCmdFlattenAnnots = 33024;

// --- the annotation layer's commands over all or the selected annotations
constexpr int kCmdFlattenSelected = 33025;
constexpr int kCmdSelectedAnnotProperties = 33026;
constexpr int kCmdShowAllAnnots = 33029;
constexpr int kCmdHideAllAnnots = 33030;
constexpr int kCmdDeleteAllAnnots = 33031;
constexpr int kCmdOpenAllPopups = 33034;
constexpr int kCmdCloseAllPopups = 33035;
constexpr int kCmdAllAuthors = 33036;
constexpr int kCmdOnlyMine = 33037;
// 33041.. toggle the author of index id - 33041.
constexpr int kCmdFirstAuthorFilter = 33041;
constexpr int kCmdLastAuthorFilter = 33042;
constexpr int kCmdAllTypes = 33048;
// 33049..33061 toggle one type each.
constexpr int kCmdFirstTypeFilter = 33049;
constexpr int kCmdLastTypeFilter = 33061;
constexpr int kCmdExportAllAnnots = 40001;
constexpr int kCmdImportAnnots = 40002;
constexpr int kCmdExportSelectedAnnots = 40003;
constexpr int kCmdManageStamps = 241;
constexpr int kCmdReviewer = 33154;
constexpr int kCmdAnnotCopy = 33174;
// The Annotations tab's groups and the filter menu's button, the program's
// own ids.
constexpr int kGroupPopupNotes = 36101;
constexpr int kGroupShowAnnots = 36102;
constexpr int kCmdAnnotFilterMenu = 36103;
constexpr int kGroupExchangeAnnots = 36104;
constexpr int kGroupReview = 36105;
constexpr int kCmdAnnotPaste = 33175;

// Text styles and alignment of the text being edited, and the arrangement
// of selected annotations.
constexpr int kCmdBold = 31180;
constexpr int kCmdItalic = 31181;
constexpr int kCmdTextUnderline = 31182;
constexpr int kCmdTextStrikeOut = 31183;
constexpr int kCmdAlignTextLeft = 31185;
constexpr int kCmdAlignTextCenter = 31186;
constexpr int kCmdAlignTextRight = 31187;
constexpr int kCmdJustifyText = 31188;
constexpr int kCmdAlignLeft = 33167;
constexpr int kCmdAlignRight = 33168;
constexpr int kCmdAlignTop = 33169;
constexpr int kCmdAlignBottom = 33170;
constexpr int kCmdMatchWidth = 33171;
constexpr int kCmdMatchHeight = 33172;
constexpr int kCmdMatchSize = 33173;

// --- the form widget layer's commands (the Edit tab's "Form" group, the
// program's own group id) and the quiz commands of the current page
constexpr int kCmdImportFormData = 258;
constexpr int kCmdExportFormData = 259;
constexpr int kCmdFlattenFormData = 260;
constexpr int kCmdHighlightFields = 261;
constexpr int kCmdPageQuizNoop = 33062;
constexpr int kCmdCheckPageAnswers = 33063;
constexpr int kCmdClearPageAnswers = 33064;
constexpr int kGroupForm = 36107;

// --- page editing
constexpr int kCmdRemovePage = 201;
constexpr int kCmdExportPage = 206;

// --- tools (the command that selects each tool)
constexpr int kToolHand = 146;
constexpr int kToolTextSelect = 147;
constexpr int kToolTypewriter = 215;
constexpr int kToolTextBox = 216;
constexpr int kToolHighlight = 218;
constexpr int kToolStrikeOut = 219;
constexpr int kToolUnderline = 220;
constexpr int kToolStickyNote = 222;
constexpr int kToolRectangle = 224;
constexpr int kToolEllipse = 225;
constexpr int kToolLine = 226;
constexpr int kToolInk = 227;
constexpr int kToolImage = 228;
constexpr int kToolFileAttach = 229;
constexpr int kToolRedact = 263;
constexpr int kToolLinkText = 244;
constexpr int kToolLinkRect = 245;
constexpr int kToolLinkSelect = 246;
constexpr int kToolSnapshot = 248;
constexpr int kToolEditWord = 251;
constexpr int kToolEditText = 252;
// The scrap, edit and delete tools of the Edit tab (the edit and delete
// tools also under the buttons' own ids), its groups and the tool ids of
// the text-block editing modes.
constexpr int kToolScrapText = 235;
constexpr int kToolScrapRect = 236;
constexpr int kToolScrapFree = 237;
constexpr int kToolDeleteText = 254;
constexpr int kToolDeleteArea = 255;
constexpr int kToolDeleteFree = 33065;
constexpr int kCmdEditWordButton = 496;
constexpr int kCmdEditTextButton = 497;
constexpr int kCmdDeleteTextButton = 498;
constexpr int kCmdDeleteAreaButton = 499;
constexpr int kToolEditBlock = 31001;
constexpr int kGroupScrap = 234;
constexpr int kGroupEditTool = 250;
constexpr int kGroupDeleteTool = 253;
constexpr int kGroupTextEditing = 31179;
constexpr int kToolAreaHighlight = 766;
constexpr int kToolSound = 768;
constexpr int kToolZoomIn = 33074;
constexpr int kToolZoomOut = 33075;
constexpr int kToolMeasure = 33124;
// Buttons of the Home tab that select the same tools.
constexpr int kCmdHandAlias = 232;
constexpr int kCmdTextSelectAlias = 233;
constexpr int kCmdTypewriterAlias = 277;
constexpr int kCmdTextBoxAlias = 278;
constexpr int kCmdHighlightAlias = 279;
constexpr int kCmdStrikeOutAlias = 290;
constexpr int kCmdUnderlineAlias = 291;
constexpr int kCmdStickyNoteAlias = 292;
constexpr int kCmdFlattenAlias = 293;
constexpr int kCmdInkAlias = 467;
constexpr int kCmdImageAlias = 491;
constexpr int kCmdAreaHighlightAlias = 767;

// --- the page view's commands
constexpr int kCmdFullScreen = 142;
constexpr int kCmdZoomIn = 149;
constexpr int kCmdZoomOut = 150;
constexpr int kCmdFitPage = 151;
constexpr int kCmdFitWidth = 152;
constexpr int kCmdFitHeight = 153;
constexpr int kCmdZoom25 = 154;
constexpr int kCmdZoom50 = 156;
constexpr int kCmdZoom100 = 157;
constexpr int kCmdZoom125 = 158;
constexpr int kCmdZoom150 = 159;
constexpr int kCmdZoom200 = 160;
constexpr int kCmdZoom400 = 161;
constexpr int kCmdFirstPage = 170;
constexpr int kCmdPrevPage = 171;
constexpr int kCmdPageBox = 172;
constexpr int kCmdNextPage = 173;
constexpr int kCmdLastPage = 174;
constexpr int kCmdHistoryBack = 175;
constexpr int kCmdHistoryForward = 176;
constexpr int kCmdZoomBox = 178;
constexpr int kCmdSinglePage = 180;
constexpr int kCmdTwoPages = 181;
constexpr int kCmdSinglePageScroll = 182;
constexpr int kCmdTwoPageScroll = 183;
constexpr int kCmdRotateClockwise = 185;
constexpr int kCmdRotateCounter = 186;
constexpr int kCmdRefresh = 187;
constexpr int kCmdSlideShow = 188;
constexpr int kCmdPageTurnEffect = 190;
constexpr int kCmdTurnAuto = 191;
constexpr int kCmdTurnSideways = 192;
constexpr int kCmdTurnVertical = 193;
constexpr int kCmdZoomSlider = 274;
constexpr int kCmdZoomText = 299;
constexpr int kCmdTurnOffEffect = 600;
// The status bar's layout switch; 180..183 map onto 567..570.
constexpr int kCmdStatusSinglePage = 567;
constexpr int kCmdStatusTwoPageScroll = 570;
constexpr int kCmdDelete = 32938;
constexpr int kCmdArrowLeft = 33076;
constexpr int kCmdArrowRight = 33077;
constexpr int kCmdArrowUp = 33078;
constexpr int kCmdArrowDown = 33079;
constexpr int kCmdPageTurnOptions = 33080;
constexpr int kCmdEscape = 33081;
constexpr int kCmdPageTurnOff = 33082;
constexpr int kCmdRestoreNormalView = 33083;
constexpr int kCmdShowCoverPage = 33334;
constexpr int kCmdRightToLeft = 33335;
// A screen annotation's media menu.
constexpr int kCmdMediaResume = 33068;
constexpr int kCmdMediaPause = 33069;
constexpr int kCmdMediaStop = 33070;
// The link selection tool's menu.
constexpr int kCmdDeleteLinks = 33066;
constexpr int kCmdLinkProperties = 33067;
// The bookmark layer.
constexpr int kCmdAddBookmark = 704;
constexpr int kCmdRemoveBookmark = 705;
constexpr int kCmdToggleBookmark = 706;
constexpr int kCmdShowBookmarks = 33000;
constexpr int kCmdHideBookmarks = 33001;
constexpr int kCmdExportBookmarks = 33002;
constexpr int kCmdImportBookmarks = 33003;

// --- full screen's frame and bar
constexpr int kCmdGoToPage = 33085;
constexpr int kCmdSkinHome = 33086;
constexpr int kCmdBarTitle = 33087;
constexpr int kCmdTotalPage = 33088;
constexpr int kCmdBarMenu = 33096;
constexpr int kCmdNoSkin = 33097;
constexpr int kCmdMinimizeWindow = 33098;
constexpr int kCmdMaximizeWindow = 33099;
constexpr int kCmdRestoreWindow = 33100;
constexpr int kCmdToggleToolBar = 33101;
// The bar's hidden default button and its page box.
constexpr int kGoToPageButton = 2007;
constexpr int kPageBoxControl = 2008;

// --- ribbon buttons that open a menu
constexpr int kCmdZoomMenu = 148;
constexpr int kCmdLayoutMenu = 179;
constexpr int kCmdRotateMenu = 184;
constexpr int kCmdLayoutMenuAlias = 275;
constexpr int kCmdZoomToolsMenu = 362;
constexpr int kCmdZoomMenuAlias = 466;
constexpr int kCmdAnnotToolsMenu = 493;

// --- ribbon tabs the document side brings forward
constexpr int kTabAnnotationEdit = 373;

// --- ribbon controls that notify the frame
constexpr int kCtrlFontFace = 375;
constexpr int kCtrlFontSize = 376;
constexpr int kCtrlFontColor = 377;
constexpr int kCtrlLineColor = 379;
constexpr int kCtrlFillColor = 384;
constexpr int kCtrlOpacity = 387;
constexpr int kCtrlLineWidth = 693;
constexpr int kCtrlEditFontFace = 31189;
constexpr int kCtrlEditFontSize = 31190;
constexpr int kCtrlEditFontColor = 31191;
constexpr int kCtrlPageCountLabel = 33104;

}  // namespace tavro

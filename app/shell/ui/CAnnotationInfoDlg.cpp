#include "shell/ui/CAnnotationInfoDlg.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <QCheckBox>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotRecords.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/BookServices.h"
#include "shell/ui/CTabCtrlEx.h"
#include "shell/ui/PropertyTabs.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/QtColor.h"

namespace tavro {

namespace {

enum : int {
    kTabGeneral = 3401,
    kTabDisplay = 3402,
    kCatTransparency = 801,
    kCatLine = 802,
    kCatFill = 803,
    kCatFont = 804,
    kCatBlackmark = 806,
    kCatLineEndings = 883,
    kCatGeneral = 3404,
    kOpacity = 807,
    kThickness = 811,
    kUseFill = 813,
    kFillColor = 815,
    kFontColor = 817,
    kFontSize = 819,
    kMarkText = 823,
    kRepeat = 825,
    kMarkTextColor = 827,
    kBackgroundColor = 829,
    kUseBackground = 831,
    kMarkTextSize = 833,
    kStyle = 880,
    kLineEndingNames = 888,
    kStartEnding = 884,
    kEndEnding = 886,
    kAuthor = 3406,
    kTitle = 3408,
    kCreationDate = 3410,
    kModifiedDate = 3412,
    kLineColor = 3416,
    kCategory = 3420,
    kTypeNames = 3500,
    kTypewriterName = 3520,
    kShowHide = 3521,
    kShowHideText = 3522,
    kZoomBox = 3523,
    kFirstDashName = 67,
};
constexpr int kDashStyles = 7;
constexpr int kLastTypeCode = 17;
constexpr const char *kDialogCaption = " Property";
constexpr const char *kDefaultBoxCaption = "Set to Default Value";
constexpr const char *kPlacementName = "AnnotationPropertyGrid";
// Bitmap 449: the dash pictures, 76 x 16 each, silver the key colour.
constexpr int kDashPictureWidth = 76, kDashPictureHeight = 16;
const QRgb kDashKey = qRgb(192, 192, 192);
// The dialog's size: 241 x 265 dialog units of an 8-point face.
constexpr int kDialogWidth = 362, kDialogHeight = 470;

QString ColorName(uint32_t ref) { return plat::ToQColor(ref).name(); }

uint32_t ColorRefOf(const QString &name) { return plat::ToColorRef(QColor(name)); }

constexpr uint32_t kWhite = 0xFFFFFF;
QString ColorOrWhite(int32_t ref) { return ColorName(ref == -1 ? kWhite : uint32_t(ref)); }

bool Typewriter(const CTavroAnnotation &m) {
    const auto *text = dynamic_cast<const CTavroFreeTextAnnot *>(&m);
    return text && text->typewriter;
}

// "%Y-%m-%d %H:%M" in local time.
QString AnnotDate(int64_t seconds) {
    const time_t t = time_t(seconds);
    struct tm local = {};
    localtime_r(&t, &local);
    char out[64];
    strftime(out, sizeof out, "%Y-%m-%d %H:%M", &local);
    return QString::fromUtf8(out);
}

// The pictures of the seven line styles.
std::vector<QIcon> DashPictures() {
    QImage strip(QStringLiteral(":/shell/art/dash-449.png"));
    std::vector<QIcon> icons;
    if (strip.isNull()) return icons;
    for (int i = 0; i < kDashStyles; ++i) {
        QPixmap picture =
            QPixmap::fromImage(strip.copy(i * kDashPictureWidth, 0, kDashPictureWidth, kDashPictureHeight));
        picture.setMask(picture.createMaskFromColor(kDashKey, Qt::MaskInColor));
        icons.emplace_back(picture);
    }
    return icons;
}

int OptionIndex(const plat::PropertyItem &item) { return int(item.options().indexOf(item.value())); }

}  // namespace

CAnnotationInfoDlg::CAnnotationInfoDlg(QWidget *parent) : CXTPStyleDialog(parent) {
    setObjectName(QStringLiteral("CAnnotationInfoDlg"));
    setWindowTitle(QString::fromUtf8(kDialogCaption));
    setWindowIcon(QIcon(QStringLiteral(":/shell/art/icon-300.png")));
    resize(kDialogWidth, kDialogHeight);
    tabs_ = std::make_unique<PropertyTabs>(this);
    default_ = new QCheckBox(QString::fromUtf8(kDefaultBoxCaption), this);
    default_->setProperty("tavroCommandId", 1215);
    tabs_->addBottomLeft(default_);
}

CAnnotationInfoDlg::~CAnnotationInfoDlg() = default;

plat::PropertyGrid *CAnnotationInfoDlg::displayGrid() const { return tabs_->grid(0); }
plat::PropertyGrid *CAnnotationInfoDlg::generalGrid() const { return tabs_->grid(1); }

QString CAnnotationInfoDlg::AnnotationName(const CTavroAnnotation &m, bool withToggleLayer) {
    if (withToggleLayer && m.brem) {
        if (m.brem->action == u"Zoom") return ShellText(kZoomBox);
        return ShellText(m.type == kAnnotHighlight ? kShowHideText : kShowHide);
    }
    if (m.type == kAnnotFreeText && Typewriter(m)) return ShellText(kTypewriterName);
    if (withToggleLayer) return ShellText(kTypeNames + m.type);
    if (m.type >= 1 && m.type <= kLastTypeCode) return ShellText(kTypeNames + m.type);
    return QString::fromStdU16String(m.subtypeName);
}

bool CAnnotationInfoDlg::OnInitDialog() {
    if (built_) return true;
    built_ = true;
    CXTPStyleDialog::OnInitDialog();
    if (!m_annotation) return true;
    setWindowTitle(AnnotationName(*m_annotation, true) + windowTitle());
    tabs_->MakeGrids(kDisplayGridId, ShellText(kTabDisplay), kGeneralGridId, ShellText(kTabGeneral));
    BuildDisplayGrid();
    BuildGeneralGrid();
    tabs_->FitCaptions(*this);
    ApplyStoredPlacement(QString::fromUtf8(kPlacementName));
    tabs_->ApplyGridTheme(*this);
    tabs_->tabs()->setCurrentIndex(0);
    displayGrid()->setFocus();
    return true;
}

int CAnnotationInfoDlg::SetTheme(int theme, int ignored) { return CXTPStyleDialog::SetTheme(theme, ignored); }

void CAnnotationInfoDlg::ApplyControlTheme() { tabs_->ApplyGridTheme(*this); }

void CAnnotationInfoDlg::BuildDisplayGrid() {
    plat::PropertyGrid &grid = *displayGrid();
    CTavroAnnotation &m = *m_annotation;
    const bool readOnly = m_readOnly != 0;
    auto add = [&](int caption, plat::PropertyKind kind, const QString &value) -> plat::PropertyItem & {
        return AddGridItem(grid, ShellText(caption), ShellText(caption + 1), kind, value, readOnly);
    };
    grid.addCategory(ShellText(kCatTransparency));
    add(kOpacity, plat::PropertyKind::Text, QString::number(m.opacity));

    const bool attachmentHidden = m.type == kAnnotFileAttach && !m_fileAttachmentsEditable;
    if (!attachmentHidden) {
        grid.addCategory(ShellText(kCatLine));
        const bool noLineColor = (m.type == kAnnotFreeText && Typewriter(m)) || (m.type == kAnnotStamp && !m.brem);
        if (!noLineColor) add(kLineColor, plat::PropertyKind::Color, ColorName(m.color));
        if (m.HasBorderWidth()) {
            add(kThickness, plat::PropertyKind::Text, QString::asprintf("%.1lf", m.GetLineWidth()));
            if (m.type != kAnnotInk && m.type != kAnnotStamp) {
                QStringList styles;
                for (int i = 0; i < kDashStyles; ++i) styles << ShellText(kFirstDashName + i);
                const int preset = m.GetDashPreset();
                add(kStyle, plat::PropertyKind::Combo, styles.value(preset, styles.value(0))).setOptions(styles);
                tabs_->tabs()->setOptionPictures(&grid, ShellText(kStyle), DashPictures());
            }
        }
    }
    if (m.HasFillColor()) {
        grid.addCategory(ShellText(kCatFill));
        add(kUseFill, plat::PropertyKind::Check, m.fillColor != -1 ? "1" : "0");
        add(kFillColor, plat::PropertyKind::Color, ColorOrWhite(m.fillColor));
    }
    if (auto *text = dynamic_cast<CTavroFreeTextAnnot *>(&m); text && m.HasFont()) {
        grid.addCategory(ShellText(kCatFont));
        add(kFontColor, plat::PropertyKind::Color, ColorName(text->textColor));
        add(kFontSize, plat::PropertyKind::Text, QString::number(int(text->fontSize)));
    }
    if (auto *mark = dynamic_cast<CTavroRedactAnnot *>(&m); mark && m.HasOverlayText()) {
        grid.addCategory(ShellText(kCatBlackmark));
        add(kMarkText, plat::PropertyKind::Text, QString::fromStdU16String(mark->GetOverlayText()));
        add(kMarkTextColor, plat::PropertyKind::Color, ColorName(mark->overlayTextColor));
        add(kMarkTextSize, plat::PropertyKind::Text, QString::asprintf("%f", mark->overlayFontSize));
        add(kUseBackground, plat::PropertyKind::Check, mark->markColor != -1 ? "1" : "0");
        add(kBackgroundColor, plat::PropertyKind::Color, ColorOrWhite(mark->markColor));
        add(kRepeat, plat::PropertyKind::Check, mark->repeat ? "1" : "0");
    }
    if (m.HasLineEndings()) {
        grid.addCategory(ShellText(kCatLineEndings));
        const QStringList endings = ShellText(kLineEndingNames).split(',');
        add(kStartEnding, plat::PropertyKind::Combo, endings.value(m.GetLineEndingCode(0), endings.value(0)))
            .setOptions(endings);
        add(kEndEnding, plat::PropertyKind::Combo, endings.value(m.GetLineEndingCode(1), endings.value(0)))
            .setOptions(endings);
    }
    // The last category goes when it holds nothing (an earlier one stays).
    grid.removeEmptyLastCategory();
}

void CAnnotationInfoDlg::BuildGeneralGrid() {
    plat::PropertyGrid &grid = *generalGrid();
    const CTavroAnnotation &m = *m_annotation;
    const bool readOnly = m_readOnly != 0;
    auto add = [&](int caption, plat::PropertyKind kind, const QString &value, bool locked) {
        AddGridItem(grid, ShellText(caption), ShellText(caption + 1), kind, value, locked);
    };
    grid.addCategory(ShellText(kCatGeneral));
    add(kCategory, plat::PropertyKind::ReadOnly, AnnotationName(m, false), true);
    // With a talker, the talk identity decides the author.
    const bool talker = m_talkClient && !m_talkClient->AuthorName().empty();
    add(kAuthor, plat::PropertyKind::Text, QString::fromStdU16String(m.author), readOnly || talker);
    add(kTitle, plat::PropertyKind::Text, QString::fromStdU16String(m.subject), readOnly || m.brem != nullptr);
    add(kCreationDate, plat::PropertyKind::ReadOnly, AnnotDate(m.creationTime), true);
    add(kModifiedDate, plat::PropertyKind::ReadOnly, AnnotDate(m.modificationTime), true);
}

void CAnnotationInfoDlg::accept() {
    OnOK();
    CXTPStyleDialog::accept();
}

void CAnnotationInfoDlg::OnOK() {
    useFill_ = fillColor_ = useBackground_ = backgroundColor_ = nullptr;
    if (m_annotation && built_ && displayGrid()) {
        for (plat::PropertyGrid *grid : {displayGrid(), generalGrid()})
            for (const plat::PropertyItem *item : grid->items()) ReadBackItem(*item);
        CTavroAnnotation &m = *m_annotation;
        if (useFill_ && fillColor_) {
            const int32_t fill = useFill_->value() == "1" ? int32_t(ColorRefOf(fillColor_->value())) : -1;
            if (fill != m.fillColor) m.fillColor = fill, m_changed = 1;
        }
        if (auto *mark = dynamic_cast<CTavroRedactAnnot *>(&m); mark && useBackground_ && backgroundColor_) {
            const int32_t back = useBackground_->value() == "1" ? int32_t(ColorRefOf(backgroundColor_->value())) : -1;
            if (back != mark->markColor) mark->markColor = back, m_changed = 1;
        }
    }
    m_setAsDefault = default_->isChecked() ? 1 : 0;
}

void CAnnotationInfoDlg::ReadBackItem(const plat::PropertyItem &item) {
    CTavroAnnotation &m = *m_annotation;
    // Recognised by caption, first match wins (the three colour captions
    // are one text: the category tells them apart).
    static constexpr int kCaptions[] = {kAuthor,   kTitle,         kOpacity,      kLineColor,     kThickness,
                                        kStyle,    kUseFill,       kFillColor,    kFontColor,     kFontSize,
                                        kMarkText, kMarkTextColor, kMarkTextSize, kUseBackground, kBackgroundColor,
                                        kRepeat,   kStartEnding,   kEndEnding};
    int which = 0;
    for (int caption : kCaptions)
        if (item.caption() == ShellText(caption)) {
            which = caption;
            break;
        }
    const QString &value = item.value();
    const std::string text = value.toStdString();
    auto *freeText = dynamic_cast<CTavroFreeTextAnnot *>(&m);
    auto *mark = m.type == kAnnotRedact ? dynamic_cast<CTavroRedactAnnot *>(&m) : nullptr;
    auto changed = [&] { m_changed = 1; };
    switch (which) {
        case kAuthor:
            if (value.toStdU16String() != m.author) m.SetAuthor(value.toStdU16String()), changed();
            break;
        case kTitle:
            if (value.toStdU16String() != m.subject) m.SetSubject(value.toStdU16String()), changed();
            break;
        case kOpacity: {
            // Outside 1..100 (or not a number) the opacity stays.
            const int opacity = std::atoi(text.c_str());
            if (opacity >= 1 && opacity <= 100 && opacity != m.opacity) m.opacity = opacity, changed();
            break;
        }
        case kThickness: {
            const double width = std::atof(text.c_str());
            if (m.HasBorderWidth() && width >= 0 && width != m.GetLineWidth()) m.SetLineWidth(width), changed();
            break;
        }
        case kStyle:
            if (m.HasBorderWidth() && item.kind() == plat::PropertyKind::Combo && OptionIndex(item) >= 0 &&
                OptionIndex(item) != m.GetDashPreset())
                m.SetDashPreset(OptionIndex(item)), changed();
            break;
        case kUseFill:
            if (m.HasFillColor() && item.kind() == plat::PropertyKind::Check) useFill_ = &item;
            break;
        case kLineColor:
            if (item.category() == ShellText(kCatLine)) {
                if (ColorRefOf(value) != m.color) m.color = ColorRefOf(value), changed();
            } else if (item.category() == ShellText(kCatFill)) {
                if (m.HasFillColor()) fillColor_ = &item;
            } else if (item.category() == ShellText(kCatFont) && freeText) {
                if (ColorRefOf(value) != freeText->textColor) freeText->textColor = ColorRefOf(value), changed();
            }
            break;
        case kFontSize: {
            const int size = std::atoi(text.c_str());
            if (freeText && m.HasFont() && size >= 0 && size != int(freeText->fontSize))
                freeText->fontSize = size, changed();
            break;
        }
        case kMarkText:
            if (mark && value.toStdU16String() != mark->GetOverlayText())
                mark->SetOverlayText(value.toStdU16String()), changed();
            break;
        case kMarkTextColor:
            if (mark && ColorRefOf(value) != mark->overlayTextColor)
                mark->overlayTextColor = ColorRefOf(value), changed();
            break;
        case kMarkTextSize: {
            const int size = std::atoi(text.c_str());
            if (mark && size >= 0 && size != int(mark->overlayFontSize)) mark->overlayFontSize = size, changed();
            break;
        }
        case kUseBackground:
            if (mark) useBackground_ = &item;
            break;
        case kBackgroundColor:
            if (mark) backgroundColor_ = &item;
            break;
        case kRepeat: {
            const int32_t repeat = value == "1" ? 1 : 0;
            if (mark && repeat != mark->repeat) mark->repeat = repeat, changed();
            break;
        }
        case kStartEnding:
        case kEndEnding: {
            const int end = which == kEndEnding ? 1 : 0;
            if (item.kind() == plat::PropertyKind::Combo && OptionIndex(item) >= 0 &&
                OptionIndex(item) != m.GetLineEndingCode(end))
                m.SetLineEndingCode(end, OptionIndex(item)), changed();
            break;
        }
        default: break;
    }
}

}  // namespace tavro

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
#include "annotations/model/AnnotPropertyFields.h"
#include "annotations/model/AnnotRecords.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/BookServices.h"
#include "shell/ui/CTabCtrlEx.h"
#include "shell/ui/PropertyTabs.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/QtColor.h"

namespace tavro {

namespace {

// The strings of the tabs and of the style row.
enum : int {
    kTabGeneral = 3401,
    kTabDisplay = 3402,
    kStyle = 880,
};
// The box's text and the title's end, after the annotation's name.
constexpr int kDefaultBoxCaption = 3430, kDialogCaption = 3431;
constexpr const char *kPlacementName = "AnnotationPropertyGrid";
// Bitmap 449: the dash pictures, 76 x 16 each, silver the key colour.
constexpr int kDashPictureWidth = 76, kDashPictureHeight = 16;
const QRgb kDashKey = qRgb(192, 192, 192);
// The dialog's size: 241 x 265 dialog units of an 8-point face.
constexpr int kDialogWidth = 362, kDialogHeight = 470;

QString ColorName(uint32_t ref) { return plat::ToQColor(ref).name(); }

uint32_t ColorRefOf(const QString &name) { return plat::ToColorRef(QColor(name)); }

// The pictures of the seven line styles.
std::vector<QIcon> DashPictures() {
    QImage strip(QStringLiteral(":/shell/art/dash-449.png"));
    std::vector<QIcon> icons;
    if (strip.isNull()) return icons;
    for (int i = 0; i < kDashStyleCount; ++i) {
        QPixmap picture =
            QPixmap::fromImage(strip.copy(i * kDashPictureWidth, 0, kDashPictureWidth, kDashPictureHeight));
        picture.setMask(picture.createMaskFromColor(kDashKey, Qt::MaskInColor));
        icons.emplace_back(picture);
    }
    return icons;
}

int OptionIndex(const plat::PropertyItem &item) { return int(item.options().indexOf(item.value())); }

plat::PropertyKind GridKind(AnnotPropertyKind kind) {
    switch (kind) {
        case AnnotPropertyKind::Text: return plat::PropertyKind::Text;
        case AnnotPropertyKind::Color: return plat::PropertyKind::Color;
        case AnnotPropertyKind::Check: return plat::PropertyKind::Check;
        case AnnotPropertyKind::Choice: return plat::PropertyKind::Combo;
        case AnnotPropertyKind::Fixed: break;
    }
    return plat::PropertyKind::ReadOnly;
}

QStringList ChoicesOf(AnnotProperty id) {
    if (id != AnnotProperty::Style) return ShellText(kLineEndingNamesString).split(',');
    QStringList styles;
    for (int i = 0; i < kDashStyleCount; ++i) styles << ShellText(kFirstDashNameString + i);
    return styles;
}

// The grid's text of an item's value.
QString GridValue(const AnnotPropertyItem &item) {
    switch (item.kind) {
        case AnnotPropertyKind::Color: return ColorName(item.color);
        case AnnotPropertyKind::Check: return item.checked ? QStringLiteral("1") : QStringLiteral("0");
        case AnnotPropertyKind::Choice: return ChoicesOf(item.id).value(item.choice);
        case AnnotPropertyKind::Text:
        case AnnotPropertyKind::Fixed: break;
    }
    return QString::fromStdU16String(item.text);
}

// What the user left in a row, into its item.
void ReadBack(const plat::PropertyItem &row, AnnotPropertyItem &item) {
    switch (item.kind) {
        case AnnotPropertyKind::Text: item.text = row.value().toStdU16String(); break;
        case AnnotPropertyKind::Color: item.color = ColorRefOf(row.value()); break;
        case AnnotPropertyKind::Check: item.checked = row.value() == QStringLiteral("1"); break;
        case AnnotPropertyKind::Choice:
            if (OptionIndex(row) >= 0) item.choice = OptionIndex(row);
            break;
        case AnnotPropertyKind::Fixed: break;
    }
}

}  // namespace

CAnnotationInfoDlg::CAnnotationInfoDlg(QWidget *parent) : CXTPStyleDialog(parent) {
    setObjectName(QStringLiteral("CAnnotationInfoDlg"));
    setWindowTitle(ShellText(kDialogCaption));
    setWindowIcon(QIcon(QStringLiteral(":/shell/art/icon-300.png")));
    resize(kDialogWidth, kDialogHeight);
    tabs_ = std::make_unique<PropertyTabs>(this);
    default_ = new QCheckBox(ShellText(kDefaultBoxCaption), this);
    default_->setProperty("tavroCommandId", 1215);
    tabs_->addBottomLeft(default_);
}

CAnnotationInfoDlg::~CAnnotationInfoDlg() = default;

plat::PropertyGrid *CAnnotationInfoDlg::displayGrid() const { return tabs_->grid(0); }
plat::PropertyGrid *CAnnotationInfoDlg::generalGrid() const { return tabs_->grid(1); }

QString CAnnotationInfoDlg::AnnotationName(const CTavroAnnotation &m, bool withToggleLayer) {
    return QString::fromStdU16String(AnnotPropertyName(m, withToggleLayer));
}

void CAnnotationInfoDlg::SetPropertyModel(std::unique_ptr<AnnotPropertyModel> model, QString title, QString category) {
    model_ = std::move(model);
    title_ = std::move(title);
    category_ = std::move(category);
}

bool CAnnotationInfoDlg::OnInitDialog() {
    if (built_) return true;
    built_ = true;
    CXTPStyleDialog::OnInitDialog();
    if (m_annotation) {
        AnnotPropertyOptions options;
        options.readOnly = m_readOnly != 0;
        options.fileAttachmentsEditable = m_fileAttachmentsEditable;
        // With a talker, the talk identity decides the author.
        options.authorFromTalk = m_talkClient && !m_talkClient->AuthorName().empty();
        model_ = std::make_unique<AnnotPropertyModel>(*m_annotation, options);
        title_ = AnnotationName(*m_annotation, true);
        category_ = AnnotationName(*m_annotation, false);
    }
    if (!model_) return true;
    setWindowTitle(title_ + windowTitle());
    tabs_->MakeGrids(kDisplayGridId, ShellText(kTabDisplay), kGeneralGridId, ShellText(kTabGeneral));
    BuildGrid(*displayGrid(), model_->display());
    BuildGrid(*generalGrid(), model_->general());
    tabs_->FitCaptions(*this);
    ApplyStoredPlacement(QString::fromUtf8(kPlacementName));
    tabs_->ApplyGridTheme(*this);
    tabs_->tabs()->setCurrentIndex(0);
    displayGrid()->setFocus();
    return true;
}

int CAnnotationInfoDlg::SetTheme(int theme, int ignored) { return CXTPStyleDialog::SetTheme(theme, ignored); }

void CAnnotationInfoDlg::ApplyControlTheme() { tabs_->ApplyGridTheme(*this); }

void CAnnotationInfoDlg::BuildGrid(plat::PropertyGrid &grid, const std::vector<AnnotPropertyGroup> &groups) {
    for (const AnnotPropertyGroup &group : groups) {
        grid.addCategory(ShellText(group.category));
        for (const AnnotPropertyItem &item : group.items) {
            const QString value = item.id == AnnotProperty::Category ? category_ : GridValue(item);
            plat::PropertyItem &row = AddGridItem(grid, ShellText(item.caption), ShellText(item.caption + 1),
                                                  GridKind(item.kind), value, item.locked);
            row.setId(int(item.id));
            if (item.kind == AnnotPropertyKind::Choice) row.setOptions(ChoicesOf(item.id));
            if (item.id == AnnotProperty::Style)
                tabs_->tabs()->setOptionPictures(&grid, ShellText(kStyle), DashPictures());
        }
    }
    // An empty last category goes (the model keeps earlier empty ones).
    grid.removeEmptyLastCategory();
}

void CAnnotationInfoDlg::accept() {
    OnOK();
    CXTPStyleDialog::accept();
}

void CAnnotationInfoDlg::OnOK() {
    if (model_ && built_) {
        for (plat::PropertyGrid *grid : {displayGrid(), generalGrid()})
            if (grid)
                for (const plat::PropertyItem *row : grid->items())
                    if (AnnotPropertyItem *item = model_->find(AnnotProperty(row->id())); item && !item->locked)
                        ReadBack(*row, *item);
        if (m_annotation && model_->Apply(*m_annotation)) m_changed = 1;
    }
    m_setAsDefault = default_->isChecked() ? 1 : 0;
}

}  // namespace tavro

#include "shell/ui/CDocInfoDlg.h"

#include <mutex>
#include <vector>

#include <QDialogButtonBox>

#include "book/AppUtils.h"
#include "book/BookServices.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/SecurityHandler.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "shell/ShellHelpers.h"
#include "shell/ui/CTabCtrlEx.h"
#include "shell/ui/PropertyTabs.h"
#include "shell/ui/ShellText.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {

enum : int {
    kTabDescriptions = 3063,
    kTabSecurity = 3065,
    kCatInformation = 3003,
    kCatAboutPdf = 3005,
    kCatSecurity = 3009,
    kCatRestrictions = 3012,
    kCatDisplay = 3068,
    kTitle = 3014,
    kApplication = 3022,
    kCreationDate = 3024,
    kModifiedDate = 3026,
    kPdfCreator = 3028,
    kPageCount = 3030,
    kPageSize = 3032,
    kPdfVersion = 3034,
    kFilePath = 3036,
    kFileSize = 3038,
    kReadingDirection = 3070,
    kPageLayout = 3077,
    kCoverPage = 3079,
    kDirectionOptions = 3081,
    kCoverOptions = 3082,
    kLayoutOptions = 3083,
};
constexpr const char *kPlacementName = "DocumentInformationPropertyGrid";
constexpr const char *kDialogCaption = "Properties";
constexpr int kDialogCaptionString = 4587;
// The longest texts read: information entries and the file length.
constexpr int kInfoTextChars = 1024;
constexpr int kLengthTextChars = 40;
// The dialog's size: 241 x 300 dialog units of Segoe UI 8, wider so that
// the longest value ("from right to left (Binding on right)") shows whole.
constexpr int kDialogWidth = 480, kDialogHeight = 520;

constexpr const char *kTagReadingOrder = "View.ReadingOrder";
constexpr const char *kTagPageLayout = "View.PageLayout";
constexpr const char *kTagCoverPage = "View.CoverPage";
// Layouts that show two pages side by side, where the cover choice counts.
bool TwoPageLayout(int layout) { return layout == 2 || layout == 4; }

// A text entry of a dictionary (or a pseudo-key of the book for a null
// dictionary), at most limit characters; limit 0 takes it whole.
QString DictText(CPDFBook &book, const PDFValue *dict, const char *key, int limit) {
    if (limit == 0) limit = book.GetDictString(dict, key, nullptr, 0);
    std::vector<char16_t> buffer(size_t(limit) + 1);
    const int n = book.GetDictString(dict, key, buffer.data(), int(buffer.size()));
    return QString::fromUtf16(buffer.data(), n);
}

QStringList SplitOptions(int id) {
    std::vector<std::string> parts;
    SplitString(ShellString(id), "|", parts);
    QStringList list;
    for (const std::string &p : parts) list << QString::fromStdString(p);
    return list;
}

plat::PropertyItem &AddRow(plat::PropertyGrid &grid, int caption, plat::PropertyKind kind, const QString &value,
                           bool readOnly = true) {
    return AddGridItem(grid, ShellText(caption), ShellText(caption + 1), kind, value, readOnly);
}

void AddRows(plat::PropertyGrid &grid, const std::vector<DocInfoRow> &rows) {
    bool inDetails = false;
    for (const DocInfoRow &row : rows) {
        if (row.details && !inDetails) {
            grid.addSubCategory(QString::fromStdString(RowCaption({kDocStrDetails, 0, {}})));
            inDetails = true;
        }
        AddGridItem(grid, QString::fromStdString(RowCaption(row)), QString::fromStdString(RowDescription(row)),
                    plat::PropertyKind::ReadOnly, QString::fromStdString(row.value), true);
    }
}

}  // namespace

CDocInfoDlg::CDocInfoDlg(QWidget *parent) : CXTPStyleDialog(parent) {
    setObjectName(QStringLiteral("CDocInfoDlg"));
    setWindowTitle(ShellText(kDialogCaptionString, kDialogCaption));
    resize(kDialogWidth, kDialogHeight);
    tabs_ = std::make_unique<PropertyTabs>(this);
}

CDocInfoDlg::~CDocInfoDlg() = default;

plat::PropertyGrid *CDocInfoDlg::descriptions() const { return tabs_->grid(0); }
plat::PropertyGrid *CDocInfoDlg::security() const { return tabs_->grid(1); }

plat::PropertyItem *CDocInfoDlg::FindItemByTag(const plat::PropertyGrid &grid, const QString &tag) {
    return grid.itemByTag(tag);
}

bool CDocInfoDlg::OnInitDialog() {
    if (built_) return true;
    built_ = true;
    CXTPStyleDialog::OnInitDialog();
    if (!m_book || !m_book->IsOpen()) return true;
    tabs_->MakeGrids(kDescriptionsGridId, ShellText(kTabDescriptions), kSecurityGridId, ShellText(kTabSecurity));
    BuildInformation();
    BuildAboutPdf();
    BuildDisplay();
    BuildSecurity();
    tabs_->FitCaptions(*this);
    ApplyStoredPlacement(QString::fromUtf8(kPlacementName));
    tabs_->ApplyGridTheme(*this);
    const int tab = m_initialTab > 0 && m_initialTab < tabs_->tabs()->count() ? m_initialTab : 0;
    tabs_->tabs()->setCurrentIndex(tab);
    return true;
}

int CDocInfoDlg::SetTheme(int theme, int ignored) { return CXTPStyleDialog::SetTheme(theme, ignored); }

void CDocInfoDlg::ApplyControlTheme() { tabs_->ApplyGridTheme(*this); }

void CDocInfoDlg::BuildInformation() {
    plat::PropertyGrid &grid = *descriptions();
    grid.addCategory(ShellText(kCatInformation));
    EngineDocument *doc = m_book->m_renderer->m_doc.get();
    std::lock_guard<std::recursive_mutex> lock(m_book->m_renderer->m_docLock);
    ScopedValue info;
    doc->getXRef()->getTrailerDict()->dictGetResolved("Info", &info);
    const bool editable = m_book->CanModify();
    static constexpr const char *kTextKeys[] = {"Title", "Author", "Subject", "Keywords"};
    int caption = kTitle;
    for (const char *key : kTextKeys) {
        const QString text = DictText(*m_book, &info, key, kInfoTextChars);
        plat::PropertyItem &item = AddRow(grid, caption, plat::PropertyKind::Text, text, !editable);
        infoItems_.push_back({key, &item, text});
        caption += 2;
    }
    auto optional = [&](const char *key, int captionId, bool date) {
        if (!info->isDict() || !info->getDict()->hasKey(key)) return;
        QString text = DictText(*m_book, &info, key, kInfoTextChars);
        if (date) text = QString::fromStdString(FormatPdfDate(text.toStdString()));
        AddRow(grid, captionId, plat::PropertyKind::ReadOnly, text);
    };
    optional("Creator", kApplication, false);
    optional("CreationDate", kCreationDate, true);
    optional("ModDate", kModifiedDate, true);
    optional("Producer", kPdfCreator, false);
}

void CDocInfoDlg::BuildAboutPdf() {
    plat::PropertyGrid &grid = *descriptions();
    grid.addCategory(ShellText(kCatAboutPdf));
    AddRow(grid, kPageCount, plat::PropertyKind::ReadOnly, QString::number(m_book->m_pageCount));
    double box[4] = {0, 0, 0, 0};
    if (m_book->m_currentPage >= 1 && m_book->m_currentPage <= m_book->m_pageCount)
        m_book->m_renderer->GetPageCropBox(m_book->m_currentPage, box);
    AddRow(grid, kPageSize, plat::PropertyKind::ReadOnly, QString::fromStdString(PageSizeText(box)));
    const EngineDocument *doc = m_book->m_renderer->m_doc.get();
    AddRow(grid, kPdfVersion, plat::PropertyKind::ReadOnly, QString::number(doc ? doc->getPDFVersion() : 0.0, 'f', 1));
    // The whole path: this platform sets its paths no length limit.
    if (!m_book->m_untitled)
        AddRow(grid, kFilePath, plat::PropertyKind::ReadOnly, DictText(*m_book, nullptr, "_FILE_PATH_", 0));
    const QString length = DictText(*m_book, nullptr, "_FILE_LENGTH_", kLengthTextChars);
    AddRow(grid, kFileSize, plat::PropertyKind::ReadOnly, QString::fromStdString(FileSizeText(length.toStdString())));
}

void CDocInfoDlg::BuildDisplay() {
    plat::PropertyGrid &grid = *descriptions();
    grid.addCategory(ShellText(kCatDisplay));
    {
        EngineDocument *doc = m_book->m_renderer->m_doc.get();
        std::lock_guard<std::recursive_mutex> lock(m_book->m_renderer->m_docLock);
        const ObjRef root = doc->getXRef()->getRoot();
        ScopedValue catalog;
        doc->getXRef()->fetch(root.num, root.gen, &catalog);
        shownView_ = ReadDocViewEntries(catalog.get());
    }
    const bool editable = m_book->CanModify();
    auto list = [&](int caption, int options, int index, const char *tag, bool readOnly) -> plat::PropertyItem & {
        const QStringList choices = SplitOptions(options);
        plat::PropertyItem &item =
            AddRow(grid, caption, plat::PropertyKind::Combo, choices.value(index, choices.value(0)), readOnly);
        item.setOptions(choices).setTag(QString::fromUtf8(tag));
        return item;
    };
    list(kReadingDirection, kDirectionOptions, shownView_.direction, kTagReadingOrder, !editable);
    list(kPageLayout, kLayoutOptions, shownView_.layout, kTagPageLayout, !editable);
    list(kCoverPage, kCoverOptions, shownView_.cover, kTagCoverPage, !(editable && TwoPageLayout(shownView_.layout)));
    // The tab control keeps its own notification; the dialog hears it too.
    auto notify = grid.onChanged;
    grid.onChanged = [this, notify](const plat::PropertyItem &item) {
        if (notify) notify(item);
        OnViewItemChanged(item);
    };
}

void CDocInfoDlg::OnViewItemChanged(const plat::PropertyItem &item) {
    if (item.tag() != QString::fromUtf8(kTagPageLayout)) return;
    if (plat::PropertyItem *cover = FindItemByTag(*descriptions(), QString::fromUtf8(kTagCoverPage)))
        descriptions()->setReadOnly(*cover, !TwoPageLayout(int(item.options().indexOf(item.value()))));
}

SecurityFacts CDocInfoDlg::GatherSecurityFacts() {
    SecurityFacts f;
    CMyPDF &renderer = *m_book->m_renderer;
    SecurityHandler *handler = renderer.GetSecurityHandler();
    f.encrypted = handler != nullptr;
    if (handler) {
        const DynString *filter = handler->getFilterName();
        f.standard = filter && filter->toStdString() == "Standard";
        f.methodText = WideToUtf8Text(PdfTextToWide(handler->getDisplayName()));
        f.permissions = handler->getPermissionFlags();
        f.ownerOpened = handler->getOwnerPasswordOk() != 0;
        f.cipher = handler->getEncAlgorithm();
        if (auto *standard = dynamic_cast<StandardSecurityHandler *>(handler)) {
            f.revision = standard->getEncRevision();
            f.openPassword = standard->getOpenPasswordSet();
            f.permissionsPassword = standard->getPermissionsPasswordSet();
        }
    }
    f.okToPrint = renderer.OkToPrint();
    f.okToCopy = renderer.OkToCopy();
    f.okToAddNotes = renderer.OkToAddNotes();
    f.okToFillForm = renderer.OkToFillForm();
    f.canModify = m_book->CanModify();
    f.signedFields = m_book->HasSignedFields();
    return f;
}

void CDocInfoDlg::BuildSecurity() {
    plat::PropertyGrid &grid = *security();
    facts_ = GatherSecurityFacts();
    grid.addCategory(ShellText(kCatSecurity));
    AddRows(grid, SecurityRows(facts_));
    grid.addCategory(ShellText(kCatRestrictions));
    AddRows(grid, RestrictionRows(facts_));
}

void CDocInfoDlg::accept() {
    OnOK();
    CXTPStyleDialog::accept();
}

void CDocInfoDlg::OnOK() {
    if (!built_ || !m_book || !m_book->IsOpen() || !descriptions()) return;
    const bool texts = WriteInfoTexts();
    const bool view = WriteViewSettings();
    if (view) {
        m_book->ApplyInitialView();
        if (m_refreshView) m_refreshView();
    }
    if (texts || view) m_book->m_modified = 1;
}

bool CDocInfoDlg::WriteInfoTexts() {
    CDocUpdateEditor *editor = m_book->m_editing ? m_book->m_editing->UpdateEditor() : nullptr;
    if (!editor) return false;
    std::lock_guard<std::recursive_mutex> lock(m_book->m_renderer->m_docLock);
    bool wrote = false;
    for (const InfoItem &i : infoItems_) {
        if (i.item->value() == i.shown) continue;
        const std::u16string wide = i.item->value().toStdU16String();
        const tavro::DynStringPtr text(MakePDFTextString(wide.c_str(), nullptr));
        wrote |= editor->SetInfoEntry(i.key, text.get()) != 0;
    }
    if (wrote) {
        const tavro::DynStringPtr packet(m_book->m_renderer->m_doc->getCatalog()->readMetadata());
        editor->UpdateXmpMetadata(packet.get());
    }
    return wrote;
}

bool CDocInfoDlg::WriteViewSettings() {
    plat::PropertyGrid &grid = *descriptions();
    auto index = [&](const char *tag) {
        const plat::PropertyItem *item = FindItemByTag(grid, QString::fromUtf8(tag));
        return item ? int(item->options().indexOf(item->value())) : -1;
    };
    const int direction = index(kTagReadingOrder), layout = index(kTagPageLayout), cover = index(kTagCoverPage);
    const bool directionChanged = direction >= 0 && direction != shownView_.direction;
    const bool layoutChanged =
        (layout >= 0 && layout != shownView_.layout) || (cover >= 0 && cover != shownView_.cover);
    if (!directionChanged && !layoutChanged) return false;
    CDocUpdateEditor *editor = m_book->m_editing ? m_book->m_editing->UpdateEditor() : nullptr;
    XTavroIncrementalWriter *writer = editor ? editor->GetWriter() : nullptr;
    if (!writer) return false;
    std::lock_guard<std::recursive_mutex> lock(m_book->m_renderer->m_docLock);
    const ObjRef root = m_book->m_renderer->m_doc->getXRef()->getRoot();
    XPDObj *catalog = writer->EditObject(root.num, root.gen);
    if (!catalog) return false;  // the view settings stay as they are
    bool wrote = false;
    if (directionChanged) wrote |= WriteReadingDirection(writer, catalog, direction);
    if (layoutChanged) wrote |= WritePageLayout(catalog, layout, std::max(cover, 0));
    return wrote;
}

}  // namespace tavro

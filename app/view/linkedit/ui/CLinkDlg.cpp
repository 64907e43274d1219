#include "view/linkedit/ui/CLinkDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "ui/core/Services.h"
#include "ui/core/WindowPlacement.h"
#include "ui/qt/QtColor.h"
#include "ui/qt/QtPrompt.h"
#include "view/linkedit/LinkDialogFields.h"

namespace {

constexpr const char *kPlacementName = "LinkDialog";
// String resources of the lists, in list order, and of the messages.
constexpr int kLinkTypeStrings = 36, kLinkTypeCount = 2;
constexpr int kHighlightStrings = 38, kHighlightCount = 4;
constexpr int kWidthStrings = 42, kWidthCount = 3;
constexpr int kBorderTypeStrings = 45, kBorderTypeCount = 3;
constexpr int kNoUrlText = 11, kNoFileText = 12;
constexpr int kSwatchSize = 14;

QString Res(int id) { return QString::fromStdU16String(LoadResourceString(id)); }

QComboBox *List(int first, int count) {
    auto *c = new QComboBox;
    for (int i = 0; i < count; ++i) c->addItem(Res(first + i));
    return c;
}

void Select(QComboBox *c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0); }

}  // namespace

CLinkDlg::CLinkDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Link"));
    setWindowIcon(QApplication::windowIcon());
    setSizeGripEnabled(true);
    linkType_ = List(kLinkTypeStrings, kLinkTypeCount);
    highlight_ = List(kHighlightStrings, kHighlightCount);
    width_ = List(kWidthStrings, kWidthCount);
    borderType_ = List(kBorderTypeStrings, kBorderTypeCount);
    color_ = new QPushButton;
    pages_ = new QComboBox;
    url_ = new QLineEdit;
    file_ = new QLineEdit;
    auto *browse = new QPushButton(QStringLiteral("..."));
    const char *actionNames[] = {"Goto a Page", "Open a Web Link", "Open a File"};
    for (int i = 0; i < 3; ++i) actions_[i] = new QRadioButton(QString::fromUtf8(actionNames[i]));

    auto *look = new QGroupBox(QStringLiteral("Appearance"));
    auto *form = new QFormLayout(look);
    form->addRow(QStringLiteral("Link Type :"), linkType_);
    form->addRow(QStringLiteral("Highlight Style :"), highlight_);
    form->addRow(QStringLiteral("Border Width :"), width_);
    form->addRow(QStringLiteral("Border Type :"), borderType_);
    form->addRow(QStringLiteral("Border Color :"), color_);

    auto *action = new QGroupBox(QStringLiteral("Action"));
    auto *grid = new QFormLayout(action);
    grid->addRow(actions_[0], pages_);
    grid->addRow(actions_[1], url_);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);
    grid->addRow(actions_[2], fileRow);

    auto *ok = new QPushButton(QStringLiteral("OK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(look);
    top->addWidget(action);
    top->addLayout(buttons);

    controls_ = {{kLinkType, linkType_},
                 {kHighlightStyle, highlight_},
                 {kBorderWidth, width_},
                 {kBorderType, borderType_},
                 {kBorderColor, color_},
                 {kGoToPage, actions_[0]},
                 {kWebLink, actions_[1]},
                 {kOpenFile, actions_[2]},
                 {kPageList, pages_},
                 {kUrlEdit, url_},
                 {kFileEdit, file_},
                 {1, ok},
                 {2, cancel}};
    for (auto &[id, w] : controls_) w->setObjectName(QString::number(id));

    connect(linkType_, &QComboBox::currentIndexChanged, this, [this] { OnLinkTypeChanged(); });
    for (int i = 0; i < 3; ++i) connect(actions_[i], &QRadioButton::clicked, this, [this, i] { OnAction(i); });
    connect(color_, &QPushButton::clicked, this, [this] { ChooseColor(); });
    connect(browse, &QPushButton::clicked, this, [this] { BrowseFile(); });
    connect(ok, &QPushButton::clicked, this, &CLinkDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CLinkDlg::reject);
}

QWidget *CLinkDlg::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QColor CLinkDlg::color() const { return plat::ToQColor(colorRef_); }

void CLinkDlg::SetColor(uint32_t c) {
    colorRef_ = c & 0xFFFFFF;
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(color());
    color_->setIcon(QIcon(swatch));
    color_->setText(color().name());
}

void CLinkDlg::InitControls() {
    const CLinkData d = m_data ? *m_data : CLinkData();
    pages_->clear();
    for (int i = 1; i <= m_pageCount; ++i) pages_->addItem(QString::number(i));
    Select(linkType_, d.linkType);
    Select(highlight_, d.highlightStyle);
    Select(width_, d.borderWidth);
    Select(borderType_, d.borderType);
    SetColor(d.color);
    Select(pages_, d.pageIndex);
    url_->setText(QString::fromStdU16String(d.url));
    file_->setText(QString::fromStdU16String(d.filePath));
    const int kind = d.actionKind >= 0 && d.actionKind < 3 ? d.actionKind : 0;
    actions_[kind]->setChecked(true);
    OnAction(kind);
    OnLinkTypeChanged();
    if (auto p = plat::LoadDialogPlacement(kPlacementName))
        setGeometry(p->left, p->top, p->right - p->left, p->bottom - p->top);
}

int CLinkDlg::DoModal() {
    InitControls();
    return exec();
}

void CLinkDlg::OnLinkTypeChanged() {
    const bool visible = linkType_->currentIndex() == CLinkData::kVisible;
    width_->setEnabled(visible);
    borderType_->setEnabled(visible);
    color_->setEnabled(visible);
}

void CLinkDlg::OnAction(int kind) {
    actionKind_ = kind;
    pages_->setEnabled(kind == CLinkData::kGoToPage);
    url_->setEnabled(kind == CLinkData::kWebLink);
    file_->setEnabled(kind == CLinkData::kOpenFile);
    QWidget *focus[] = {pages_, url_, file_};
    focus[kind]->setFocus();
}

void CLinkDlg::ChooseColor() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return;
    if (auto c = prompt->chooseColor(colorRef_)) SetColor(*c);
}

void CLinkDlg::BrowseFile() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return;
    plat::FileDialogRequest request;
    if (auto r = prompt->fileDialog(request); r && !r->paths.empty())
        file_->setText(QString::fromStdString(r->paths.front()));
}

void CLinkDlg::accept() {
    if (!m_data) return QDialog::accept();
    CLinkData &d = *m_data;
    d.linkType = linkType_->currentIndex();
    d.highlightStyle = highlight_->currentIndex();
    d.borderWidth = width_->currentIndex();
    d.borderType = borderType_->currentIndex();
    d.color = colorRef_;
    d.actionKind = actionKind_;
    d.pageIndex = pages_->currentIndex();
    d.url = url_->text().toStdU16String();
    d.filePath = plat::Utf8ToUtf16(tavro::LinkFileForDocument(file_->text().toStdString(), m_documentPath));
    auto refuse = [this](int text, QLineEdit *focus) {
        if (plat::Prompt *prompt = plat::services().prompt)
            prompt->messageBox({plat::Utf16ToUtf8(LoadResourceString(text)), windowTitle().toStdString(),
                                plat::Buttons::Ok, plat::Icon::Information});
        focus->setFocus();
    };
    if (d.actionKind == CLinkData::kWebLink && d.url.empty()) return refuse(kNoUrlText, url_);
    if (d.actionKind == CLinkData::kOpenFile && d.filePath.empty()) return refuse(kNoFileText, file_);
    QDialog::accept();
}

void CLinkDlg::done(int result) {
    const QRect g = geometry();
    plat::WindowPlacement p;
    p.left = g.left();
    p.top = g.top();
    p.right = g.left() + g.width();
    p.bottom = g.top() + g.height();
    plat::SaveDialogPlacement(kPlacementName, p);
    QDialog::done(result);
}

namespace tavro {

void RegisterLinkDialog(plat::Prompt *prompt) {
    auto *qt = dynamic_cast<plat::QtPrompt *>(prompt);
    if (!qt) return;
    qt->registerDialog(kLinkDialogName, [](QWidget *parent, plat::DialogFields &fields) {
        CLinkData data;
        LinkDataFromFields(fields, &data);
        CLinkDlg dlg(parent);
        dlg.m_data = &data;
        dlg.m_pageCount = std::max(1, atoi(fields["pageCount"].c_str()));
        dlg.m_documentPath = fields["documentPath"];
        if (dlg.DoModal() != QDialog::Accepted) return plat::Answer::Cancel;
        const plat::DialogFields out = LinkDataToFields(data, dlg.m_pageCount, plat::Utf8ToUtf16(dlg.m_documentPath));
        for (const auto &[k, v] : out) fields[k] = v;
        return plat::Answer::Ok;
    });
}

}  // namespace tavro

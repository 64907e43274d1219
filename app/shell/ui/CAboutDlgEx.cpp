#include "shell/ui/CAboutDlgEx.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "book/AppUtils.h"
#include "shell/AboutLayout.h"
#include "shell/DeploymentAddresses.h"
#include "shell/ui/ShellText.h"
#include "tavro/ShellData.h"
#include "ui/core/Launcher.h"
#include "ui/core/Services.h"

namespace tavro {

namespace {

// Template 561: 265 x 285 dialog units of an 8-point face, in pixels.
constexpr int kDialogWidth = 398, kDialogHeight = 464;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 80, kButtonHeight = 26;
constexpr int kIconSize = 32;
constexpr int kVersionTop = 232, kLineHeight = 22;
constexpr int kTextTop = kVersionTop + 2 * kLineHeight + 6;
constexpr const char *kCaption = "Tavro Reader";
constexpr int kOkString = 4293;
constexpr const char *kHomeCaption = "Vestral's Home Page";
constexpr int kHomeCaptionString = 4588;
// Link colours: normal blue, visited purple, hover red.
constexpr const char *kLinkColor = "#0000ff";
constexpr const char *kVisitedColor = "#800080";
constexpr const char *kHoverColor = "#ff0000";
// The edit's font: the menu font at two thirds of its height.
constexpr double kSmallFontScale = 2.0 / 3.0;

// A text link that opens its address through the desktop's opener.
class HyperLink : public QLabel {
public:
    HyperLink(const QString &caption, std::string address, QWidget *parent)
        : QLabel(caption, parent), address_(std::move(address)) {
        setCursor(Qt::PointingHandCursor);
        paint(kLinkColor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override {
        if (address_.empty()) return;
        if (plat::Launcher *launcher = plat::services().launcher) launcher->open(address_, "");
        visited_ = true;
        paint(kHoverColor);
    }
    void enterEvent(QEnterEvent *) override { paint(kHoverColor); }
    void leaveEvent(QEvent *) override { paint(visited_ ? kVisitedColor : kLinkColor); }

private:
    void paint(const char *color) {
        setStyleSheet(QStringLiteral("color: %1; text-decoration: underline; background: transparent;")
                          .arg(QString::fromUtf8(color)));
    }
    std::string address_;
    bool visited_ = false;
};

}  // namespace

CAboutDlgEx::CAboutDlgEx(QWidget *parent) : CXTPStyleDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlgEx"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setSizeGripEnabled(false);
    setFixedSize(kDialogWidth, kDialogHeight);
    const QIcon appIcon(QStringLiteral(":/shell/art/icon-300.png"));
    setWindowIcon(appIcon);
    // The dialog is white; its statics and buttons draw on it.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    icon_ = new QLabel(this);
    icon_->setPixmap(appIcon.pixmap(kIconSize, kIconSize));
    icon_->setProperty("tavroCommandId", 1227);
    version_ = new QLabel(QString::fromUtf8(kCaption), this);
    version_->setProperty("tavroCommandId", 1228);
    mail_ = new HyperLink(QString(), std::string(), this);
    mail_->setProperty("tavroCommandId", 1216);
    home_ =
        new HyperLink(ShellText(kHomeCaptionString, kHomeCaption), DeploymentAddress(DeployedAddress::MakerHome), this);
    home_->setProperty("tavroCommandId", 1229);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setProperty("tavroCommandId", 7042);
    ok_ = new QPushButton(ShellText(kOkString), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    picture_ = QImage(QStringLiteral(":/shell/art/splash-559.png"));
    Layout();
}

CAboutDlgEx::~CAboutDlgEx() = default;

void CAboutDlgEx::Layout() {
    ok_->setGeometry(width() - kMargin - kButtonWidth, height() - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
    icon_->setGeometry(kMargin, kVersionTop - (kIconSize - kLineHeight) / 2, kIconSize, kIconSize);
    version_->setGeometry(kMargin + kIconSize + kMargin, kVersionTop, width() - 3 * kMargin - kIconSize, kLineHeight);
    home_->setGeometry(kMargin + kIconSize + kMargin, kVersionTop + kLineHeight, width() / 2, kLineHeight);
    mail_->setGeometry(width() / 2, kVersionTop + kLineHeight, width() / 2 - kMargin, kLineHeight);
    text_->setGeometry(kMargin, kTextTop, width() - 2 * kMargin, ok_->y() - kMargin - kTextTop);
    setPicture(picture_);
}

void CAboutDlgEx::setPicture(const QImage &picture) {
    picture_ = picture;
    const QRect ok = ok_->geometry();
    const plat::ui::Rect r =
        AboutPictureRect({width(), height()}, {ok.left(), ok.top(), ok.right() + 1, ok.bottom() + 1}, version_->y(),
                         {picture.width(), picture.height()});
    pictureRect_ = QRect(r.left, r.top, r.width(), r.height());
    update();
}

bool CAboutDlgEx::OnInitDialog() {
    if (initialised_) return true;
    initialised_ = true;
    CXTPStyleDialog::OnInitDialog();
    QFont small = QApplication::font("QMenu");
    small.setPointSizeF(small.pointSizeF() * kSmallFontScale);
    text_->setFont(small);
    text_->setPlainText(QString::fromUtf8(AcknowledgementsText().data(), qsizetype(AcknowledgementsText().size())));
    std::u16string version;
    GetModuleVersionText(nullptr, &version);
    version_->setText(QString::fromStdString(AboutVersionLine(WideToUtf8Text(version))));
    mail_->hide();
    return true;
}

void CAboutDlgEx::paintEvent(QPaintEvent *event) {
    CXTPStyleDialog::paintEvent(event);
    if (picture_.isNull() || pictureRect_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect_, picture_);
}

}  // namespace tavro

#include "shell/ui/CCorvaleAccount.h"

#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "content/ContentService.h"
#include "shell/AccountTexts.h"
#include "shell/ui/ServiceArt.h"
#include "shell/ui/ShellText.h"

namespace tavro {
namespace {

// Strings: the cash line's format and the three buttons.
constexpr int kCashFormat = 4555, kChargeText = 4553, kAccountText = 4543, kLogoutText = 4544;
// Sizes in pixels: the margin, the picture, the text lines and buttons.
constexpr int kMargin = 12, kPicture = 56, kWidth = 232, kLine = 18, kButtonHeight = 34;
constexpr int kArrowWidth = 12, kArrowHeight = 9, kBelowAnchor = 8;
const QColor kBorder(128, 128, 128);  // the stock grey brush
const QColor kCashColor(170, 170, 170);

// The arrow pointing at the control: a white triangle edged in grey.
class AccountArrow : public QWidget {
public:
    AccountArrow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(kArrowWidth, kArrowHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath triangle;
        triangle.moveTo(0, height());
        triangle.lineTo(width() / 2.0, 0);
        triangle.lineTo(width(), height());
        triangle.closeSubpath();
        p.fillPath(triangle, Qt::white);
        p.setPen(QPen(kBorder, 1));
        p.drawPath(triangle);
    }
};

QPushButton *LinkButton(QWidget *parent, int text, const char *fallback) {
    auto *button = new QPushButton(ShellText(text, fallback), parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 10px; color: #646464; "
                                         "background: white; border: none; border-top: 1px solid #e6e6e6; }"
                                         "QPushButton:hover { color: white; background: #e34c39; }"));
    return button;
}

// The control's font scaled so that its line is 7/8 of the control's height.
void ScaleFontToHeight(QLabel *label, bool bold) {
    QFont font = label->font();
    font.setBold(bold);
    font.setPixelSize(std::max(1, (label->height() * 7 + 4) / 8));
    label->setFont(font);
}

}  // namespace

CCorvaleAccount::CCorvaleAccount(const ServiceLoginFields &fields, ServiceScreenRect anchor,
                                 std::function<void()> loggedOut, std::function<void()> closed, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), fields_(fields), loggedOut_(std::move(loggedOut)),
      closed_(std::move(closed)), picture_(new QLabel(this)),
      nickname_(new QLabel(QString::fromStdU16String(fields.nickname), this)),
      loginId_(new QLabel(QString::fromStdU16String(fields.loginId), this)), cash_(new QLabel(this)),
      charge_(LinkButton(this, kChargeText, "Charge Points")),
      account_(LinkButton(this, kAccountText, "Account Information")), logout_(LinkButton(this, kLogoutText, "Logout")),
      arrow_(std::make_unique<AccountArrow>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    nickname_->setObjectName(QStringLiteral("nickname"));
    loginId_->setObjectName(QStringLiteral("loginId"));
    cash_->setObjectName(QStringLiteral("cash"));
    cash_->setText(
        QString::fromStdString(FormatCashLine(ShellString(kCashFormat, "Cash Points: %s"), fields.values[0])));
    QPalette grey = cash_->palette();
    grey.setColor(QPalette::WindowText, kCashColor);
    cash_->setPalette(grey);
    LayoutControls();
    picture_->setPixmap(RoundUserPicture(picture_->size()));

    connect(charge_, &QPushButton::clicked, this, [this] { OpenServiceChargePage(fields_.token); });
    connect(account_, &QPushButton::clicked, this, [this] { OpenServiceAccountPage(fields_.token); });
    connect(logout_, &QPushButton::clicked, this, [this] { OnLogout(); });

    // Under the control, its right edge at the control's; the arrow between.
    move(anchor.right - width(), anchor.bottom + kBelowAnchor);
    arrow_->move(anchor.left + (anchor.right - anchor.left - kArrowWidth) / 2, anchor.bottom);
}

CCorvaleAccount::~CCorvaleAccount() = default;

void CCorvaleAccount::LayoutControls() {
    picture_->setGeometry(kMargin, kMargin, kPicture, kPicture);
    const int textLeft = kMargin * 2 + kPicture, textWidth = kWidth - textLeft - kMargin;
    nickname_->setGeometry(textLeft, kMargin, textWidth, kLine + 2);
    loginId_->setGeometry(textLeft, kMargin + kLine + 2, textWidth, kLine);
    cash_->setGeometry(textLeft, kMargin + 2 * kLine + 4, textWidth, kLine);
    ScaleFontToHeight(nickname_, true);
    ScaleFontToHeight(loginId_, false);
    ScaleFontToHeight(cash_, false);
    int top = kMargin + kPicture + kMargin;
    for (QPushButton *button : {charge_, account_, logout_}) {
        button->setGeometry(1, top, kWidth - 2, kButtonHeight);
        top += kButtonHeight;
    }
    setFixedSize(kWidth, top + 1);
}

void CCorvaleAccount::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(kBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CCorvaleAccount::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // The window system's own hiding (an unexposed window) is no closing.
    if (event->spontaneous()) return;
    // Hidden by an outside click or closed: the arrow goes with it, once.
    arrow_->hide();
    if (std::function<void()> closed = std::move(closed_)) {
        closed_ = nullptr;
        closed();
    }
    close();
}

void CCorvaleAccount::OnLogout() {
    // A log-out the service refuses changes nothing.
    if (!ServiceLogout(fields_.token)) return;
    if (loggedOut_) loggedOut_();
    close();
}

}  // namespace tavro

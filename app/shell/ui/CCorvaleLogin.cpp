#include "shell/ui/CCorvaleLogin.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "base/Utf16.h"
#include "shell/ShellFolders.h"
#include "shell/ui/ShellText.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

// Strings.
constexpr int kIdCue = 4262, kPasswordCue = 4263, kFailed = 4258;
constexpr int kTitleText = 4549, kSaveIdText = 4535, kKeepLoginText = 4536;
constexpr int kLoginText = 4537, kFindPasswordText = 4538, kSignUpText = 4539;
// The template's size and the frame and caption the layout's tops allow for.
constexpr int kWidth = 500, kHeight = 506, kFrame = 31;
constexpr int kFieldWidth = 420, kFieldHeight = 50, kEditWidth = 406, kEditHeight = 26;
constexpr int kLogoWidth = 238, kLogoHeight = 69;
// The pauses around the failure message.
constexpr int kFailurePauseMs = 500;
const QColor kAccent(227, 76, 57);
const QColor kCue(218, 218, 218);
const QColor kFocusBackground(247, 228, 202);

// The logo and the two field frames, drawn here.
QPixmap Logo() {
    QPixmap pixmap(kLogoWidth, kLogoHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(24, 14, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(36, 24, 16, 5));
    p.drawRect(QRectF(41.5, 24, 5, 22));
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRect(74, 0, kLogoWidth - 74, kLogoHeight), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tavro"));
    return pixmap;
}

QPixmap FieldFrame(bool focused) {
    QPixmap pixmap(kFieldWidth, kFieldHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(focused ? kAccent : QColor(200, 200, 200), focused ? 2 : 1));
    p.setBrush(focused ? kFocusBackground : Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, kFieldWidth - 3, kFieldHeight - 3), 4, 4);
    return pixmap;
}

// The font of the control's family sized so that the sample fills its height less margin.
QFont FitFontToText(const QWidget *control, const QString &sample, int margin, bool bold) {
    QFont font = control->font();
    font.setBold(bold);
    // The font's size in pixels, whether it was given in points or pixels.
    const int size = QFontInfo(font).pixelSize();
    const int measured = QFontMetrics(font).height();
    if (measured > 0 && size > 0)
        font.setPixelSize(std::max(1, ((control->height() - margin) * size + measured / 2) / measured));
    return font;
}

QString ButtonStyle(bool accent) {
    return accent ? QStringLiteral("QPushButton { background: #e34c39; color: white; border: none; border-radius: 4px; "
                                   "font-weight: bold; font-size: 16px; }"
                                   "QPushButton:hover { background: #ef6a58; }"
                                   "QPushButton:disabled { background: #f0b0a8; }")
                  : QStringLiteral("QPushButton { background: white; color: #606060; border: 1px solid #c8c8c8; "
                                   "border-radius: 4px; font-size: 14px; }"
                                   "QPushButton:hover { border-color: #e34c39; color: #e34c39; }");
}

std::string SettingsKey() { return plat::SettingsKeyPath(kProfileName); }

}  // namespace

CCorvaleLogin::CCorvaleLogin(QWidget *parent)
    : QDialog(parent), id_(new QLineEdit(this)), password_(new QLineEdit(this)), idFrame_(new QLabel(this)),
      passwordFrame_(new QLabel(this)), saveId_(new QCheckBox(ShellText(kSaveIdText, "Save ID"), this)),
      keepLogin_(new QCheckBox(ShellText(kKeepLoginText, "Keep Login"), this)),
      login_(new QPushButton(ShellText(kLoginText, "Login"), this)),
      findPassword_(new QPushButton(ShellText(kFindPasswordText, "Find PW"), this)),
      signUp_(new QPushButton(ShellText(kSignUpText, "Sign Up"), this)) {
    setWindowTitle(ShellText(kTitleText, "Login"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    const int height = kHeight - kFrame;
    setFixedSize(kWidth, height);
    const int x0 = (kWidth - 422) / 2;

    auto *logo = new QLabel(this);
    logo->setPixmap(Logo());
    logo->setGeometry((kWidth - kLogoWidth) / 2, 0, kLogoWidth, kLogoHeight);
    auto *title = new QLabel(ShellText(kTitleText, "Login"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(x0, 96, kFieldWidth, 40);
    title->setFont(FitFontToText(title, title->text(), 2, true));
    QPalette accent = title->palette();
    accent.setColor(QPalette::WindowText, kAccent);
    title->setPalette(accent);

    idFrame_->setGeometry(x0, 180 - kFrame, kFieldWidth, kFieldHeight);
    passwordFrame_->setGeometry(x0, 238 - kFrame, kFieldWidth, kFieldHeight);
    idFrame_->setPixmap(FieldFrame(false));
    passwordFrame_->setPixmap(FieldFrame(false));
    id_->setObjectName(QStringLiteral("loginId"));
    id_->setGeometry(x0 + 7, 192 - kFrame, kEditWidth, kEditHeight);
    password_->setObjectName(QStringLiteral("password"));
    password_->setGeometry(x0 + 7, 250 - kFrame, kEditWidth, kEditHeight);
    // The cues are placeholders: a typed text equal to one is a real value,
    // and the password is hidden whatever it shows.
    id_->setPlaceholderText(ShellText(kIdCue, "ID@Email Address"));
    password_->setPlaceholderText(ShellText(kPasswordCue, "Password"));
    password_->setEchoMode(QLineEdit::Password);
    for (QLineEdit *edit : {id_, password_}) {
        edit->setFrame(false);
        edit->setFont(FitFontToText(edit, QStringLiteral("name.id@mail.com"), 2, false));
        QPalette p = edit->palette();
        p.setColor(QPalette::PlaceholderText, kCue);
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        edit->setPalette(p);
        edit->installEventFilter(this);
        edit->raise();
    }

    // The check boxes 30 pixels high, the second 30 pixels after the first.
    for (QCheckBox *box : {saveId_, keepLogin_}) {
        QFont font = box->font();
        font.setPixelSize(15);
        box->setFont(font);
        box->adjustSize();
    }
    saveId_->setGeometry(x0, 292 - kFrame, saveId_->width(), 30);
    keepLogin_->setGeometry(saveId_->geometry().right() + 1 + 30, 292 - kFrame, keepLogin_->width(), 30);
    login_->setGeometry(x0, 330 - kFrame, 422, 50);
    // Two halves of the Login button's width, apart by a gap.
    findPassword_->setGeometry(x0, 389 - kFrame, 209, 50);
    signUp_->setGeometry(x0 + 422 - 209, 389 - kFrame, 209, 50);
    login_->setStyleSheet(ButtonStyle(true));
    findPassword_->setStyleSheet(ButtonStyle(false));
    signUp_->setStyleSheet(ButtonStyle(false));
    login_->setDefault(true);
    login_->setAutoDefault(true);
    connect(login_, &QPushButton::clicked, this, [this] { OnLogin(); });
    connect(findPassword_, &QPushButton::clicked, this, [] { OpenServiceLostPasswordPage(); });
    connect(signUp_, &QPushButton::clicked, this, [] { OpenServiceSignUpPage(); });

    // The remembered ID, and whether a log-in is kept.
    std::string remembered;
    if (plat::Profile *profile = plat::services().profile)
        plat::ReadString(*profile, SettingsKey(), "cvlID", &remembered);
    id_->setText(QString::fromStdString(remembered));
    saveId_->setChecked(!remembered.empty());
    keepLogin_->setChecked(!LoadServiceToken().empty());
}

CCorvaleLogin::~CCorvaleLogin() {
    if (worker_.joinable()) worker_.join();
}

void CCorvaleLogin::reject() {
    // A running request ends first: the dialog closes after it.
    if (!busy_) QDialog::reject();
}

bool CCorvaleLogin::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == id_ || watched == password_) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        ShowFocus(static_cast<QLineEdit *>(watched), event->type() == QEvent::FocusIn);
    return QDialog::eventFilter(watched, event);
}

void CCorvaleLogin::ShowFocus(QLineEdit *edit, bool focused) {
    (edit == id_ ? idFrame_ : passwordFrame_)->setPixmap(FieldFrame(focused));
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, focused ? kFocusBackground : QColor(Qt::white));
    edit->setPalette(p);
}

void CCorvaleLogin::SetBusy(bool busy) {
    busy_ = busy;
    for (QWidget *w :
         std::initializer_list<QWidget *>{id_, password_, saveId_, keepLogin_, login_, findPassword_, signUp_})
        w->setEnabled(!busy);
}

void CCorvaleLogin::OnLogin() {
    if (busy_) return;
    const std::string id = id_->text().toStdString(), password = password_->text().toStdString();
    if (id.empty() || password.empty()) return;
    if (plat::Profile *profile = plat::services().profile)
        profile->write(SettingsKey(), "cvlID", plat::ProfileValue::String(saveId_->isChecked() ? id : std::string()));
    const std::u16string url = ServiceLoginUrl(id, password, keepLogin_->isChecked());
    SetBusy(true);
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, url] {
        ServiceUserInfo user;
        const bool ok = ServiceLogin(url, &user);
        // The dialog joins the worker before it goes; an answer posted to
        // a dialog gone since is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, ok, user] { LoginDone(ok, user); }, Qt::QueuedConnection);
    });
}

void CCorvaleLogin::LoginDone(bool ok, const ServiceUserInfo &user) {
    if (worker_.joinable()) worker_.join();
    if (ok) {
        user_ = user;
        // Only a kept log-in leaves a saved token.
        SaveServiceToken(keepLogin_->isChecked() ? plat::Utf16ToUtf8(user.token) : std::string());
        MarkServiceLogin();
        SetBusy(false);
        QDialog::accept();
        return;
    }
    // The fields stay as typed; the message comes between two pauses.
    QPointer<CCorvaleLogin> self(this);
    QTimer::singleShot(kFailurePauseMs, this, [self] {
        if (!self) return;
        if (plat::Prompt *prompt = plat::services().prompt)
            prompt->messageBox({ShellString(kFailed), std::string(), plat::Buttons::Ok, plat::Icon::None, 0});
        QTimer::singleShot(kFailurePauseMs, self, [self] {
            if (self) self->SetBusy(false);
        });
    });
}

}  // namespace tavro

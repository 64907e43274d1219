#include "ui/qt/QtLauncher.h"

#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace plat {

bool QtLauncher::open(const std::string &target, const std::string &question) {
    if (!IsOpenableTarget(target)) return false;
    if (!question.empty()) {
        Prompt *prompt = prompt_ ? prompt_ : services().prompt;
        MessageBoxRequest ask;
        ask.text = question;
        ask.buttons = Buttons::YesNo;
        ask.icon = Icon::Question;
        ask.defaultButton = 1;  // No: one Return must not run what a document asks for
        if (!prompt || prompt->messageBox(ask) != Answer::Yes) return false;
    }
    const QString text = QString::fromStdString(target);
    const QUrl url = target[0] == '/' ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

bool QtLauncher::startSelf(const std::vector<std::string> &arguments) {
    QStringList args;
    for (const std::string &a : arguments) args << QString::fromStdString(a);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
}

}  // namespace plat

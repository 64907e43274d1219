#pragma once
// The about box: the program's picture, its version, a link to the
// maker's home page and the licence notices of the libraries it uses.
#include <QImage>
#include <QRect>

#include "shell/ui/CXTPStyleDialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavro {

class CAboutDlgEx : public CXTPStyleDialog {
public:
    explicit CAboutDlgEx(QWidget *parent = nullptr);
    ~CAboutDlgEx() override;

    bool OnInitDialog() override;

    // The picture shown (bitmap 559 unless replaced) and where it is drawn.
    void setPicture(const QImage &picture);
    QRect pictureRect() const { return pictureRect_; }
    QLabel *versionLine() const { return version_; }
    QLabel *homeLink() const { return home_; }
    QLabel *mailLink() const { return mail_; }
    QPlainTextEdit *acknowledgements() const { return text_; }
    QPushButton *okButton() const { return ok_; }

protected:
    void ApplyControlTheme() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    void Layout();

    QImage picture_;
    QRect pictureRect_;
    QLabel *icon_;
    QLabel *version_;
    QLabel *home_;
    QLabel *mail_;
    QPlainTextEdit *text_;
    QPushButton *ok_;
    bool initialised_ = false;
};

}  // namespace tavro

#pragma once
// The backstage view of the File button: it covers its window, lists pages
// and commands on the left and shows the chosen page on the right. A
// command closes it; so do the back button and Escape.
#include <QWidget>
#include <functional>
#include <map>

class QStackedWidget;
class QVBoxLayout;
class QToolButton;

namespace plat {

class RibbonBackstage : public QWidget {
public:
    explicit RibbonBackstage(QWidget *window);

    // A page shown when its tab is chosen; the backstage owns it.
    void addPage(const QString &caption, QWidget *page);
    // A page made the first time it is shown: a costly page most sessions
    // never open is not built at start-up.
    void addPage(const QString &caption, std::function<QWidget *()> make);
    // A command that runs the handler with its id and closes the backstage.
    void addCommand(int id, const QString &caption);
    std::function<void(int id)> onCommand;
    // Takes away every page and command (the back button stays), to build anew.
    void clear();

    void open();   // covers the window, the first page shown
    void close();  // hides it
    bool isOpen() const { return isVisible(); }
    int pageCount() const;
    void showPage(int index);
    int currentPage() const;
    // The buttons of the left column in order (the back button first).
    const std::vector<QToolButton *> &buttons() const { return buttons_; }
    // The back button's tooltip in the program's language.
    void setBackText(const QString &text);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    QToolButton *back_ = nullptr;
    QToolButton *addButton(const QString &caption);

    QVBoxLayout *column_;
    QStackedWidget *pages_;
    std::vector<QToolButton *> buttons_;
    std::vector<QToolButton *> pageButtons_;
    // Pages not made yet, by index: a placeholder stands in the stack.
    std::map<int, std::function<QWidget *()>> makers_;
};

}  // namespace plat

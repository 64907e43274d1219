#pragma once
// The window that would host the system's web browser control. No such
// control is among this program's dependencies, so it is never created.
#include <QWidget>

namespace tavro {

class CWebBrowser : public QWidget {
public:
    explicit CWebBrowser(QWidget *parent = nullptr) : QWidget(parent) {}

    // 0: there is no web browser control to create.
    int Create(const char *className, const char *windowName, unsigned style, const QRect &rect, QWidget *parent,
               int id, void *context);
};

}  // namespace tavro

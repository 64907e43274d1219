#pragma once
// The advertisement pop-up: a frameless window at the bottom right of the
// primary screen's free area showing one advertisement picture, which
// opens its web page when clicked. The list and the pictures come over
// https on a worker thread, once a process; a closed pop-up cancels a
// running download and waits for its worker only a bounded time.
#include <QWidget>
#include <functional>
#include <memory>
#include <random>
#include <string>

class AnimationPackage;
class QLabel;
class QTimer;
class QToolButton;

namespace plat {
class QtWindow;
}

namespace tavro {

struct AdFetch;

// The cached pictures' folder: per user, mode 0700.
std::string AdCacheFolder();
// Forgets the process's list (tests).
void ResetAdvertisements();

class CCorvaleAD : public QWidget {
public:
    // done runs when the pop-up closes or its time ends (it deletes itself).
    CCorvaleAD(std::string listUrl, std::function<void()> done, QWidget *owner = nullptr);
    ~CCorvaleAD() override;

    // How long the pop-up stays, and the pause before the next one.
    static int DisplayMs();
    static int PauseMs();
    QLabel *picture() const { return picture_; }
    QToolButton *closeButton() const { return close_; }
    const std::string &link() const { return link_; }
    // The worker is running.
    bool fetching() const;

    // The longest a closing pop-up waits for its worker.
    static constexpr int kWorkerWaitMs = 2000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void StartFetch();
    void ShowOne();
    // The package's current frame into the picture; false without one.
    bool DrawFrame();
    void Finish();

    std::string listUrl_;
    std::function<void()> done_;
    QLabel *picture_;
    QToolButton *close_;
    QTimer *displayTimer_;
    std::string link_;
    std::shared_ptr<AdFetch> fetch_;
    std::mt19937 random_;
    // The seam window the package's frame timer reaches the pop-up through.
    std::unique_ptr<plat::QtWindow> window_;
    std::unique_ptr<AnimationPackage> animation_;
};

}  // namespace tavro

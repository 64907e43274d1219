#include "shell/ui/CCorvaleAD.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/Utf16.h"
#include "book/DocEvents.h"
#include "gdiplus/GpBitmap.h"
#include "http/Request.h"
#include "shell/AdList.h"
#include "shell/ShellFolders.h"
#include "ui/core/Launcher.h"
#include "ui/core/Services.h"
#include "ui/qt/QtWindow.h"
#include "view/media/AnimationPackage.h"

namespace tavro {

// What the pop-up and its worker share; the worker may outlive a pop-up
// that stopped waiting for it.
struct AdFetch {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool cancelled = false;
    WebRequest *request = nullptr;  // the exchange running now, under lock
    CCorvaleAD *owner = nullptr;    // read and cleared on the user-interface thread only
};

namespace {

constexpr int kWidth = 300, kHeight = 277, kPictureTop = 27, kPictureHeight = 250;

// The process's list, written by a worker under its lock.
struct AdStore {
    std::mutex lock;
    AdList list;
    bool loaded = false;
};
AdStore &Store() {
    static AdStore store;
    return store;
}

bool IsHttps(const std::string &url) { return url.rfind("https://", 0) == 0; }

// One GET through the shared exchange slot: false when cancelled or failed.
bool Get(AdFetch &fetch, const std::string &url, const std::string *toFile, std::string *text) {
    WebRequest request;
    {
        std::lock_guard<std::mutex> hold(fetch.lock);
        if (fetch.cancelled) return false;
        fetch.request = &request;
    }
    request.maxFileBytes = kMaxAdImageBytes;
    bool ok = false;
    if (request.OpenUrl(plat::Utf8ToUtf16(url)) >= 1 && request.SendRequest(nullptr, 0, nullptr, 0) >= 0 &&
        request.QueryStatus() == 1) {
        if (toFile)
            ok = request.ReadToFile(plat::Utf8ToUtf16(*toFile)) >= 0;
        else
            ok = request.ReadResponseText() >= 0 && request.responseText.size() <= kMaxAdListBytes;
        if (ok && text) *text = request.responseText;
    }
    request.CloseRequest();
    request.Close();
    std::lock_guard<std::mutex> hold(fetch.lock);
    fetch.request = nullptr;
    return ok && !fetch.cancelled;
}

void FetchList(const std::shared_ptr<AdFetch> &fetch, const std::string &listUrl, const std::string &folder) {
    std::string text;
    AdList list;
    // Only over https: the list names what the window shows and opens.
    if (IsHttps(listUrl) && !folder.empty() && Get(*fetch, listUrl, nullptr, &text) && ParseAdList(text, &list)) {
        for (AdEntry &entry : list.entries) {
            entry.localPath = folder + "/" + AdCacheName(entry.imageUrl);
            entry.valid = access(entry.localPath.c_str(), R_OK) == 0 ||
                          (IsHttps(entry.imageUrl) && Get(*fetch, entry.imageUrl, &entry.localPath, nullptr));
        }
        std::lock_guard<std::mutex> hold(Store().lock);
        if (!Store().loaded && !list.entries.empty()) {
            Store().list = std::move(list);
            Store().loaded = true;
        }
    }
    {
        std::lock_guard<std::mutex> hold(fetch->lock);
        fetch->done = true;
    }
    fetch->finished.notify_all();
}

QPixmap CloseMark() {
    QPixmap pixmap(15, 15);
    pixmap.fill(QColor(90, 90, 90));
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(4, 4, 10, 10);
    p.drawLine(10, 4, 4, 10);
    return pixmap;
}

}  // namespace

std::string AdCacheFolder() {
    const std::string data = AppDataFolder();
    if (data.empty()) return {};
    const std::string folder = data + "/AD";
    mkdir(folder.c_str(), 0700);
    struct stat st {};
    // Ours, a folder, and not a link.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    return folder;
}

void ResetAdvertisements() {
    std::lock_guard<std::mutex> hold(Store().lock);
    Store().list = {};
    Store().loaded = false;
}

int CCorvaleAD::DisplayMs() {
    std::lock_guard<std::mutex> hold(Store().lock);
    return Store().list.displayMs;
}

int CCorvaleAD::PauseMs() {
    std::lock_guard<std::mutex> hold(Store().lock);
    return Store().list.pauseMs;
}

CCorvaleAD::CCorvaleAD(std::string listUrl, std::function<void()> done, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), listUrl_(std::move(listUrl)),
      done_(std::move(done)), picture_(new QLabel(this)), close_(new QToolButton(this)),
      displayTimer_(new QTimer(this)), random_(std::random_device{}()),
      window_(std::make_unique<plat::QtWindow>(this)) {
    // Each frame of an animated picture comes as a document event.
    window_->setDocEventHandler([this](uint32_t code, intptr_t) {
        if (code != uint32_t(DOC_EVENT_ANIMATION_FRAME) || !animation_) return intptr_t(0);
        if (DrawFrame()) animation_->NextFrame();
        return intptr_t(1);
    });
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    picture_->setGeometry(0, kPictureTop, kWidth, kPictureHeight);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setCursor(Qt::PointingHandCursor);
    picture_->installEventFilter(this);
    close_->setGeometry(280, 5, 15, 15);
    close_->setIcon(QIcon(CloseMark()));
    close_->setIconSize(QSize(15, 15));
    close_->setAutoRaise(true);
    connect(close_, &QToolButton::clicked, this, [this] { close(); });
    displayTimer_->setSingleShot(true);
    connect(displayTimer_, &QTimer::timeout, this, [this] { close(); });
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        move(free.right() + 1 - kWidth, free.bottom() + 1 - kHeight);
    }
    bool loaded = false;
    {
        std::lock_guard<std::mutex> hold(Store().lock);
        loaded = Store().loaded;
    }
    if (loaded)
        QTimer::singleShot(0, this, [this] { ShowOne(); });
    else
        StartFetch();
}

CCorvaleAD::~CCorvaleAD() {
    Finish();
    if (!fetch_) return;
    std::unique_lock<std::mutex> hold(fetch_->lock);
    fetch_->owner = nullptr;
    fetch_->cancelled = true;
    if (fetch_->request) fetch_->request->Cancel();
    // A cancelled exchange ends at once; a stalled one is left to its own
    // time-outs beyond the bound, with nothing of this window to touch.
    fetch_->finished.wait_for(hold, std::chrono::milliseconds(kWorkerWaitMs), [&] { return fetch_->done; });
}

bool CCorvaleAD::fetching() const {
    if (!fetch_) return false;
    std::lock_guard<std::mutex> hold(fetch_->lock);
    return !fetch_->done;
}

void CCorvaleAD::StartFetch() {
    fetch_ = std::make_shared<AdFetch>();
    fetch_->owner = this;
    std::shared_ptr<AdFetch> fetch = fetch_;
    const std::string url = listUrl_, folder = AdCacheFolder();
    std::thread([fetch, url, folder] {
        FetchList(fetch, url, folder);
        // The answer reaches the pop-up on the user-interface thread, when
        // it is still there.
        QMetaObject::invokeMethod(
            qApp,
            [fetch] {
                if (fetch->owner) fetch->owner->ShowOne();
            },
            Qt::QueuedConnection);
    }).detach();
}

void CCorvaleAD::ShowOne() {
    AdEntry entry;
    {
        std::lock_guard<std::mutex> hold(Store().lock);
        const int chosen = ChooseAd(Store().list, random_);
        if (chosen < 0) return;
        entry = Store().list.entries[size_t(chosen)];
    }
    if (!entry.valid) return;
    link_ = entry.link;
    auto animation = std::make_unique<AnimationPackage>(window_.get(), 1);
    animation->LoadImageFrames(entry.localPath);
    // A loaded picture starts at its first frame.
    if (animation->FrameCount() > 0) animation->currentFrame = 0;
    if (animation->GetCurrentFrame()) {
        if (animation_) animation_->StopTimer();
        animation_ = std::move(animation);
    }
    displayTimer_->start(DisplayMs());
    // A picture that does not load leaves the pop-up hidden; its time still ends it.
    if (!animation_ || !DrawFrame()) return;
    show();
    if (animation_->FrameCount() > 1) animation_->NextFrame();
}

bool CCorvaleAD::DrawFrame() {
    plat::Bitmap *frame = animation_ ? animation_->GetCurrentFrame() : nullptr;
    if (!frame) return false;
    // At its own size on white, as much as the picture's area holds.
    const int w = std::min<int>(int(frame->GetWidth()), kWidth),
              h = std::min<int>(int(frame->GetHeight()), kPictureHeight);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            plat::ARGB c = 0;
            frame->GetPixel(x, y, &c);
            const int a = int(c >> 24), r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            image.setPixel(x, y,
                           qRgb((r * a + 255 * (255 - a)) / 255, (g * a + 255 * (255 - a)) / 255,
                                (b * a + 255 * (255 - a)) / 255));
        }
    picture_->setPixmap(QPixmap::fromImage(image));
    return true;
}

bool CCorvaleAD::eventFilter(QObject *watched, QEvent *event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
        // Only web pages open; any other kind of address is left alone.
        if (plat::Launcher *launcher = plat::services().launcher; launcher && AdLinkOpens(link_))
            launcher->open(link_, std::string());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CCorvaleAD::keyPressEvent(QKeyEvent *event) {
    // Enter and Esc do nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CCorvaleAD::closeEvent(QCloseEvent *event) {
    Finish();
    QWidget::closeEvent(event);
}

void CCorvaleAD::Finish() {
    displayTimer_->stop();
    if (animation_) animation_->StopTimer();
    if (std::function<void()> done = std::move(done_)) {
        done_ = nullptr;
        done();
    }
}

}  // namespace tavro

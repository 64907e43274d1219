#pragma once
// The backstage's Sample page: the category buttons ("ALL" and the
// catalogue's first two) on the left, the samples' thumbnail grid on the
// right. A selected sample shows Open (its file is in the samples folder)
// or Download on its thumbnail; a click on that button opens a copy of the
// sample, or downloads it first in the downloading dialog.
#include <QDialog>
#include <QListView>
#include <QProgressBar>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/SampleCatalog.h"

class QButtonGroup;
class QLabel;
class QScrollArea;
class QStandardItemModel;
class QToolButton;

namespace tavro {

// The cell and its picture: the thumbnail fitted into 200 x 200 on white,
// centred the other way, inside a light grey frame.
constexpr int kSampleCellSide = 200;
QImage SampleCellImage(const QImage &thumbnail);

class CCorvaleImageList : public QListView {
public:
    explicit CCorvaleImageList(QWidget *parent = nullptr);
    void ResetItems();
    void AddItem(const std::string &name, const std::string &thumbPath, const std::string &title);
    const std::string &sampleName(int row) const { return names_[size_t(row)]; }
    // The button's rectangle on a cell's thumbnail, in the view.
    QRect ButtonRect(const QModelIndex &index) const;
    // A click on a selected sample's button: its name.
    std::function<void(const std::string &name)> onButton;
    // Whether a sample is in the samples folder (Open) or not (Download).
    std::function<bool(const std::string &name)> isLocal;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStandardItemModel *model_;
    std::vector<std::string> names_;
    QPersistentModelIndex pressed_;
};

// The downloading dialog's bar: a tile track with 12-pixel chunks 5 apart
// from the left (from the bottom when vertical), as many as the filled
// length starts; a bar without an end draws as Qt's.
class CXTPProgressCtrlThemeCorvale : public QProgressBar {
public:
    static constexpr int kChunk = 12, kGap = 5;
    using QProgressBar::QProgressBar;
    // The chunks a filled length of that many pixels shows.
    static int ChunkCount(int filled, int chunk = kChunk) {
        return filled <= 0 ? 0 : (filled + chunk + kGap - 1) / (chunk + kGap);
    }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CBackstagePageSample_Downloading : public QDialog {
public:
    CBackstagePageSample_Downloading(const std::string &folder, const std::string &name, QWidget *parent);
    ~CBackstagePageSample_Downloading() override;
    int exec() override;
    CXTPProgressCtrlThemeCorvale *bar() const { return bar_; }

private:
    void Finish(bool ok);

    std::string folder_, name_;
    std::atomic<bool> continue_{true};
    SampleDownloadCancel cancel_;
    std::thread worker_;
    CXTPProgressCtrlThemeCorvale *bar_;
};

class CBackstagePageSample_View : public QWidget {
public:
    // open: takes the path of the copy to open as a document.
    CBackstagePageSample_View(std::string folder, std::function<void(const std::string &path)> open,
                              QWidget *parent = nullptr);
    void ShowAllSamples();
    void ShowCategory(const std::string &category);
    CCorvaleImageList *grid() const { return grid_; }
    // "ALL" and the two category buttons.
    const std::vector<QToolButton *> &categoryButtons() const { return buttons_; }
    // A sample's Open or Download.
    void OpenSample(const std::string &name);
    // The frame's look passed on to the page, its buttons and the grid.
    void ApplyLook(const QColor &accent, const QColor &text, const QColor &background);
    // The category buttons' column, which scrolls when they outgrow it.
    QScrollArea *categoryArea() const { return categoryArea_; }

private:
    std::string folder_;
    std::function<void(const std::string &)> open_;
    std::vector<QToolButton *> buttons_;
    QButtonGroup *group_;
    QLabel *title_;
    QScrollArea *categoryArea_;
    CCorvaleImageList *grid_;
};

}  // namespace tavro

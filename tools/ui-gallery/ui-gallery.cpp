// ui-gallery: a ribbon with two tabs, a property grid, a message bar and a
// tracker area, so that the controls can be seen and tried.
//   ui-gallery [--screenshot OUT.png]
// With --screenshot it saves a picture of the window and exits; without a
// display it runs on Qt's offscreen platform.
#include "ui/qt/MessageBar.h"
#include "ui/qt/PropertyGrid.h"
#include "ui/qt/Ribbon.h"
#include "ui/qt/RibbonStrips.h"
#include "ui/qt/TrackerDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

namespace {

constexpr QSize kWindowSize(1000, 640);
// The rubber band shown in a screenshot, where nobody drags.
constexpr QRect kShownBand(60, 50, 220, 130);

// Drags a rubber band with the tracker driver and keeps the last rectangle.
class TrackerArea : public QWidget {
public:
    explicit TrackerArea(QStatusBar *status) : status_(status) {
        setMinimumSize(200, 150);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }
    void showBand(const QRect &r) {
        band_ = r;
        update();
    }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton) return;
        plat::RubberBand band;
        band.onChangedRect = [&](const plat::ui::Rect &) {
            const plat::ui::Rect n = band.normalised();
            band_ = QRect(n.left, n.top, n.width(), n.height());
            update();
        };
        const QPoint p = e->position().toPoint();
        const bool done = plat::TrackMouse(this, band, {p.x(), p.y()});
        const plat::ui::Rect n = band.normalised();
        status_->showMessage(
            done ? QString("Rectangle %1, %2, %3 x %4").arg(n.left).arg(n.top).arg(n.width()).arg(n.height())
                 : QString("Cancelled"));
        if (!done) band_ = QRect();
        update();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(QColor(200, 200, 200));
        for (int x = 0; x < width(); x += 20) p.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += 20) p.drawLine(0, y, width(), y);
        p.setPen(Qt::darkGray);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignBottom | Qt::AlignLeft,
                   "Drag here; Escape or the right button cancels.");
        if (band_.isNull()) return;
        p.fillRect(band_, QColor(51, 153, 255, 60));
        p.setPen(QPen(QColor(0, 102, 204), 1, Qt::DashLine));
        p.drawRect(band_.adjusted(0, 0, -1, -1));
    }

private:
    QStatusBar *status_;
    QRect band_;
};

std::vector<plat::GalleryItem> ThemeColours() {
    std::vector<plat::GalleryItem> items;
    items.push_back({plat::GalleryItem::Kind::Heading, 0, "Theme Colors", {}, {}, false});
    const QColor theme[] = {Qt::white,
                            Qt::black,
                            QColor(238, 236, 225),
                            QColor(31, 73, 125),
                            QColor(79, 129, 189),
                            QColor(192, 80, 77),
                            QColor(155, 187, 89),
                            QColor(128, 100, 162),
                            QColor(75, 172, 198),
                            QColor(247, 150, 70)};
    for (const QColor &c : theme)
        items.push_back({plat::GalleryItem::Kind::Item, int(c.rgb() & 0xFFFFFF), c.name(), c, {}, false});
    items.push_back({plat::GalleryItem::Kind::Heading, 0, "Standard Colors", {}, {}, false});
    for (int i = 0; i < 10; ++i) {
        const QColor c = QColor::fromHsv(i * 36, 230, 230);
        items.push_back({plat::GalleryItem::Kind::Item, int(c.rgb() & 0xFFFFFF), c.name(), c, {}, false});
    }
    return items;
}

void BuildRibbon(plat::Ribbon *ribbon) {
    plat::RibbonTab *home = ribbon->addTab(408, "Home");
    plat::RibbonGroup *tools = home->addGroup(145, "&Tools");
    tools->addButton(146, "Hand", plat::ButtonSize::Large, plat::ButtonKind::Toggle);
    tools->addButton(147, "Text Selection", plat::ButtonSize::Large, plat::ButtonKind::Toggle);
    QToolButton *zoom = tools->addButton(148, "Zoom", plat::ButtonSize::Large, plat::ButtonKind::Popup);
    const char *zooms[] = {"Zoom In", "Zoom Out", "Fit Page", "Fit Width", "Fit Height", "100%"};
    int zoomId = 149;
    for (const char *z : zooms) tools->addMenuItem(zoom, zoomId++, z);
    plat::RibbonGroup *view = home->addGroup(177, "&View");
    view->addButton(170, "First", plat::ButtonSize::Small, plat::ButtonKind::Push, true);
    view->addButton(171, "Previous", plat::ButtonSize::Small, plat::ButtonKind::Push, true);
    QComboBox *page = view->addComboBox(172, true, 50);
    page->addItems({"1", "2", "3"});
    view->beginGroup();
    view->addButton(150, "Zoom Out", plat::ButtonSize::Small, plat::ButtonKind::Push, true);
    view->addSpinBox(178, 10, 6400, 60)->setValue(100);
    view->addButton(149, "Zoom In", plat::ButtonSize::Small, plat::ButtonKind::Push, true);
    QToolButton *options = view->addButton(275, "View Options", plat::ButtonSize::Large, plat::ButtonKind::Split);
    view->addMenuItem(options, 180, "Single Page", true);
    view->addMenuItem(options, 181, "Two Page", true);
    view->setLauncher(9001);
    plat::RibbonGroup *colours = home->addGroup(276, "&Colors");
    colours->addGallery(379, QSize(17, 17), 5, 3)->setItems(ThemeColours());
    QToolButton *font = colours->addButton(377, "Font Color", plat::ButtonSize::Small, plat::ButtonKind::Popup);
    colours->addMenuGallery(font, 377, QSize(17, 17), 10)->setItems(ThemeColours());
    colours->addSlider(382, 0, 100, 80)->setValue(60);

    plat::RibbonTab *annot = ribbon->addTab(213, "Annotations");
    plat::RibbonGroup *text = annot->addGroup(214, "&Text Input");
    text->addButton(215, "Add Text");
    text->addButton(216, "Textbox");
    plat::RibbonGroup *drawing = annot->addGroup(223, "&Drawing");
    for (int id : {224, 225, 226, 227})
        drawing->addButton(id, QStringList{"Rectangle", "Oval", "Line", "Free Drawing"}[id - 224],
                           plat::ButtonSize::Small);
    drawing->addCheckBox(9002, "Keep tool");

    ribbon->addTabRowButton(57664, "About", true);
    ribbon->addQuickAccess(57601, "Open");
    ribbon->addQuickAccess(57603, "Save");
    ribbon->addQuickAccess(57607, "Print", false);
}

}  // namespace

int main(int argc, char **argv) {
    const char *screenshot = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: ui-gallery [--screenshot OUT.png]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("UI Gallery");

    QMainWindow window;
    auto *ribbon = new plat::Ribbon;
    window.setMenuWidget(ribbon);
    BuildRibbon(ribbon);
    ribbon->setFileButton("File", "Click here to see everything you can do with your document");
    // The drawn strips beside the program, when they were copied there.
    const QString strips = QCoreApplication::applicationDirPath() + "/Resource/Ribbon";
    for (const plat::Strip &s : plat::kStrips)
        ribbon->icons().addStrip(QImage(QString("%1/strip-%2.png").arg(strips).arg(s.id)), s.size, s.commands);
    ribbon->refreshIcons();

    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    auto *bar = new plat::MessageBar;
    QImage badge(16, 16, QImage::Format_ARGB32_Premultiplied);
    badge.fill(Qt::transparent);
    {
        QPainter p(&badge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(46, 125, 50));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 14, 14);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 5);
    }
    bar->label()->setImage(696, badge);
    bar->setMarkup(
        "<StackPanel Orientation='Horizontal'><Image Source='696'/>"
        "\t\t<TextBlock Padding='10, 0, 0, 0' VerticalAlignment='Center'><Bold>[ Signed PDF ]</Bold></TextBlock>"
        "\t\t<TextBlock Padding='10, 0, 20, 0' VerticalAlignment='Center'>This document is digitally signed "
        "and not allowed to edit. <Hyperlink NavigateUri='about:signature'>Details</Hyperlink></TextBlock>"
        "</StackPanel>");
    bar->addButton(1, "Show Signatures");
    column->addWidget(bar);
    auto *split = new QSplitter;
    auto *tracker = new TrackerArea(window.statusBar());
    split->addWidget(tracker);
    auto *grid = new plat::PropertyGrid;
    grid->addCategory("Appearance");
    grid->addItem("Color", plat::PropertyKind::Color, "#c0504d");
    grid->addItem("Line Width", plat::PropertyKind::Spin, "2").setRange(0, 12);
    grid->addItem("Line Style", plat::PropertyKind::Combo, "Solid").setOptions({"Solid", "Dashed", "Beveled"});
    grid->addItem("Opacity", plat::PropertyKind::Number, "100");
    grid->addCategory("General");
    grid->addItem("Author", plat::PropertyKind::Text, "Tavro").setValidator([](const QString &v) {
        return !v.isEmpty();
    });
    grid->addItem("Subject", plat::PropertyKind::Text, "Rectangle");
    grid->addItem("Locked", plat::PropertyKind::Check, "1");
    grid->addItem("Modified", plat::PropertyKind::ReadOnly, "2026-12-17 14:02");
    split->addWidget(grid);
    split->setSizes({620, 360});
    column->addWidget(split, 1);
    window.setCentralWidget(central);
    window.statusBar()->showMessage("Ready");
    ribbon->setCommandHandler([&window](const plat::CommandEvent &e) {
        window.statusBar()->showMessage(
            QString("Command %1 (item %2, value %3) %4").arg(e.id).arg(e.index).arg(e.value).arg(e.text));
    });
    ribbon->setUpdateHook([](int id, plat::CommandState &s) {
        if (id == 146) s.checked = true;  // the hand tool is the current one
        if (id == 170 || id == 171) s.enabled = false;
    });
    window.resize(kWindowSize);
    window.show();

    if (screenshot) {
        tracker->showBand(kShownBand);
        // Let layouts and the first paint settle, then save and leave.
        QTimer::singleShot(200, &window, [&] {
            ribbon->updateCommands();
            const QImage shot = window.grab().toImage();
            const bool saved = shot.save(QString::fromLocal8Bit(screenshot));
            if (saved)
                std::printf("%s\n", screenshot);
            else
                std::fprintf(stderr, "ui-gallery: cannot write %s\n", screenshot);
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}

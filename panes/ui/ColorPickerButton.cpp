#include "panes/ui/ColorPickerButton.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include "panes/BookmarkColors.h"
#include "shell/ShellStrings.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/qt/QtColor.h"

namespace tavro {
namespace {

constexpr int kSwatch = 14;
constexpr int kHues = 20, kHueStep = 18, kHuesPerRow = 5;
// "More Colors...": the second line of the colour galleries' command.
constexpr int kMoreColorsText = 32939;

QIcon SwatchIcon(uint32_t color) {
    QPixmap pixmap(kSwatch + 2, kSwatch + 2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(plat::ToQColor(color));
    p.drawRect(1, 1, kSwatch - 1, kSwatch - 1);
    return QIcon(pixmap);
}

QString MoreColorsText() {
    const std::string text = ShellString(kMoreColorsText, "\nMore Colors...");
    return QString::fromStdString(text.substr(text.find('\n') + 1));
}

}  // namespace

ColorPickerButton::ColorPickerButton(QWidget *parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setIconSize(QSize(kSwatch + 2, kSwatch + 2));
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, [this] { BuildMenu(); });
    setColor(0);
}

void ColorPickerButton::setColor(uint32_t color) {
    color_ = color;
    setIcon(SwatchIcon(color));
}

void ColorPickerButton::setDefaultColor(uint32_t color) { default_ = color; }

void ColorPickerButton::choose(uint32_t color) {
    setColor(color);
    if (colorChosen) colorChosen(color);
}

void ColorPickerButton::BuildMenu() {
    QMenu *m = menu();
    m->clear();
    // The default colour first, then the hues of the new tags.
    QAction *byDefault = m->addAction(SwatchIcon(default_), QString());
    byDefault->setObjectName(QStringLiteral("defaultColor"));
    connect(byDefault, &QAction::triggered, this, [this] { choose(default_); });
    auto *grid = new QWidget(m);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    for (int i = 0; i < kHues; ++i) {
        const uint32_t hue = HueToColor(i * kHueStep);
        auto *swatch = new QToolButton(grid);
        swatch->setAutoRaise(true);
        swatch->setIcon(SwatchIcon(hue));
        swatch->setIconSize(QSize(kSwatch + 2, kSwatch + 2));
        connect(swatch, &QToolButton::clicked, this, [this, m, hue] {
            m->close();
            choose(hue);
        });
        layout->addWidget(swatch, i / kHuesPerRow, i % kHuesPerRow);
    }
    auto *hues = new QWidgetAction(m);
    hues->setDefaultWidget(grid);
    m->addAction(hues);
    m->addSeparator();
    connect(m->addAction(MoreColorsText()), &QAction::triggered, this, [this] {
        plat::Prompt *prompt = plat::services().prompt;
        if (!prompt) return;
        if (const auto chosen = prompt->chooseColor(color_)) choose(*chosen);
    });
}

}  // namespace tavro

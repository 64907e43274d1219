#pragma once
// The pane's colour picker: a button showing the colour chosen, whose menu
// offers the default colour, the twenty tag hues and the colour dialog.
#include <QToolButton>
#include <cstdint>
#include <functional>

namespace tavro {

class ColorPickerButton : public QToolButton {
public:
    explicit ColorPickerButton(QWidget *parent = nullptr);

    uint32_t color() const { return color_; }
    void setColor(uint32_t color);
    uint32_t defaultColor() const { return default_; }
    void setDefaultColor(uint32_t color);
    // What a choice in the menu does: the colour shows, then this runs.
    void choose(uint32_t color);
    std::function<void(uint32_t color)> colorChosen;

private:
    void BuildMenu();

    uint32_t color_ = 0;
    uint32_t default_ = 0;
};

}  // namespace tavro

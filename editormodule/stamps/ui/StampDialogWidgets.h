#pragma once
// What both stamp dialogs build the same way: their texts from the
// module's string table, controls named by their template ids, the font
// and size lists, and the range combos.
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace tavro::stamps {

// A dialog text by its id in the module's string table.
using StampTexts = std::function<QString(int id)>;

// The widget, named by its template id, so that a host or a test finds it.
template <typename W>
W *Named(W *widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Each entry's text from UTF-8 and its data an 8-bit copy (the PostScript
// name an item takes).
void FillFontCombo(QComboBox *combo, const std::vector<std::string> &names);
// Selects the entry of exactly that text, else the first; its data.
std::string SelectFont(QComboBox *combo, const std::u16string &name);
void FillSizeCombo(QComboBox *combo);
// "1" to count.
void FillPageCombo(QComboBox *combo, int count);
// Selects the entry "%d" of the number when present, else puts it in the
// edit part.
void ShowNumber(QComboBox *combo, int value);
// The Qt form of a UTF-16 string and back.
QString Q(const std::u16string &text);
std::u16string U(const QString &text);

}  // namespace tavro::stamps

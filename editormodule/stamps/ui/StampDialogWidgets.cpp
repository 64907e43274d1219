#include "editormodule/stamps/ui/StampDialogWidgets.h"

#include <QComboBox>

#include "editormodule/stamps/StampDialogRules.h"

namespace tavro::stamps {

void FillFontCombo(QComboBox *combo, const std::vector<std::string> &names) {
    for (const std::string &name : names)
        combo->addItem(QString::fromStdString(name), QByteArray(name.data(), qsizetype(name.size())));
}

std::string SelectFont(QComboBox *combo, const std::u16string &name) {
    if (combo->count() == 0) return {};
    int at = combo->findText(Q(name), Qt::MatchExactly);
    if (at < 0) at = 0;
    combo->setCurrentIndex(at);
    return combo->itemData(at).toByteArray().toStdString();
}

void FillSizeCombo(QComboBox *combo) {
    for (const char *size : kStampFontSizes) combo->addItem(QString::fromLatin1(size));
}

void FillPageCombo(QComboBox *combo, int count) {
    combo->clear();
    for (int page = 1; page <= count; ++page) combo->addItem(QString::number(page));
}

void ShowNumber(QComboBox *combo, int value) {
    const int at = combo->findText(QString::number(value), Qt::MatchExactly);
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setEditText(QString::number(value));
}

QString Q(const std::u16string &text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

std::u16string U(const QString &text) {
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

}  // namespace tavro::stamps

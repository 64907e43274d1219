#include "shell/ui/FrameLooks.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "commands/CommandIds.h"

namespace tavro {

namespace {

constexpr int kLookCount = 19;

}  // namespace

const Look *LookOf(int index) {
    static const Look blue2007{"#1f5aa6", "#dbe6f4", "#c4d6ec", "#15428b"};
    static const Look black2007{"#3a3a3a", "#535353", "#3b3b3b", "#f0f0f0"};
    static const Look silver2007{"#5a6b80", "#e7eaee", "#d0d4da", "#2b2b2b"};
    static const Look aqua2007{"#2f8fa3", "#dff1f5", "#c7e3ea", "#1c4f5b"};
    static const Look blue2010{"#2b579a", "#dfe9f5", "#cfdcec", "#1e395b"};
    static const Look black2010{"#444444", "#5b5b5b", "#444444", "#f0f0f0"};
    static const Look silver2010{"#4f6482", "#edf0f4", "#dfe3e8", "#3b3b3b"};
    static const Look access{"#a4373a", "#ffffff", "#f3f3f3", "#444444"};
    static const Look excel{"#217346", "#ffffff", "#f3f3f3", "#444444"};
    static const Look onenote{"#80397b", "#ffffff", "#f3f3f3", "#444444"};
    static const Look outlook{"#0072c6", "#ffffff", "#f3f3f3", "#444444"};
    static const Look publisher{"#077568", "#ffffff", "#f3f3f3", "#444444"};
    static const Look powerpoint{"#b7472a", "#ffffff", "#f3f3f3", "#444444"};
    static const Look word{"#2b579a", "#ffffff", "#f3f3f3", "#444444"};
    static const Look vsBlue{"#007acc", "#cfd6e5", "#293955", "#1e1e1e"};
    static const Look vsDark{"#007acc", "#2d2d30", "#1e1e1e", "#f1f1f1"};
    static const Look vsLight{"#007acc", "#eeeef2", "#f5f5f5", "#1e1e1e"};
    static const Look win7{"#3c7fb1", "#e9f0f8", "#d6e3f0", "#1e395b"};
    static const Look *const table[kLookCount] = {&aqua2007,  &black2007, &blue2007,   nullptr,     &silver2007,
                                                  &black2010, &blue2010,  &silver2010, &access,     &excel,
                                                  &onenote,   &outlook,   &publisher,  &powerpoint, &word,
                                                  &vsBlue,    &vsDark,    &vsLight,    &win7};
    return index >= 0 && index < kLookCount ? table[index] : nullptr;
}

int LookIndexOfCommand(int command) {
    static const int table[kCmdLastLook - kCmdFirstLook + 1] = {
        2,   // 32900 Office 2007 Blue
        4,   // 32901 Silver
        1,   // 32902 Black
        0,   // 32903 Aqua
        -1,  // 32904 System: the system's colours
        6,   // 32905 Office 2010 Blue
        7,   // 32906 Silver
        5,   // 32907 Black
        14,  // 32908 Office 2013 Word
        9,   // 32909 Excel
        8,   // 32910 Access
        13,  // 32911 PowerPoint
        10,  // 32912 OneNote
        18,  // 32913 Windows 7 Scenic
        -1,  // 32914
        -1,  // 32915
    };
    if (command < kCmdFirstLook || command > kCmdLastLook) return -1;
    return table[command - kCmdFirstLook];
}

int DialogThemeOfCommand(int command) {
    if (command >= 32900 && command <= 32904) return 8;
    if (command >= 32905 && command <= 32907) return 9;
    if (command >= 32908 && command <= 32912) return 12;
    return 0;
}

int LookIndexOfDialogTheme(int theme) {
    switch (theme) {
        case 8: return 2;    // Office 2007 blue
        case 9: return 6;    // Office 2010 blue
        case 12: return 13;  // Office 2013 PowerPoint
        case 13: return 15;  // Visual Studio 2015 blue
        default: return -1;
    }
}

void ApplyLookPalette(QWidget *widget, const Look &look, bool dialog) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(dialog ? look.ribbon : look.window));
    palette.setColor(QPalette::WindowText, QColor(look.text));
    palette.setColor(QPalette::Highlight, QColor(look.accent));
    widget->setPalette(palette);
}

void KeepApplicationPalette(QWidget *widget) {
    // Every role set by hand: a role left unset would be taken from the parent.
    const QPalette from = QApplication::palette(widget);
    QPalette fixed;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            fixed.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                           from.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    widget->setPalette(fixed);
}

}  // namespace tavro

#pragma once
// A string of the shell's table as a Qt text.
#include <QString>

#include "shell/ShellStrings.h"

namespace tavro {

inline QString ShellText(int id, const char *fallback = "") {
    return QString::fromStdString(ShellString(id, fallback));
}

}  // namespace tavro

#include "shell/ui/CWebBrowser.h"

namespace tavro {

int CWebBrowser::Create(const char *, const char *, unsigned, const QRect &, QWidget *, int, void *) { return 0; }

}  // namespace tavro

#pragma once
// The Qt implementation of every seam service, owned together; install()
// makes them the process's services.
#include "ui/core/IniProfile.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Services.h"
#include "ui/qt/QtClipboard.h"
#include "ui/qt/QtGestureWatch.h"
#include "ui/qt/QtLauncher.h"
#include "ui/qt/QtPrinterBackend.h"
#include "ui/qt/QtPrompt.h"
#include "ui/qt/QtTimers.h"

namespace plat {

class QtServices {
public:
    // The profile file (empty: DefaultProfilePath()). Sets the screen
    // metrics from the primary screen; make it after the QApplication.
    explicit QtServices(std::string profilePath = {}, ProfileReporter reporter = nullptr);
    // The set with every service this object holds; the HTTP client comes from elsewhere.
    Services services(HttpClient *http = nullptr);

    QtTimers timers;
    QtClipboard clipboard;
    QtPrompt prompt;
    QtLauncher launcher{&prompt};
    DlModuleLoader modules;
    QtPrinterBackend printers;
    IniProfile profile;
    QtGestureWatch gestures;
};

}  // namespace plat

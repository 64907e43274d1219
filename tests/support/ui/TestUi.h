#pragma once
// Every seam object of the test implementation, installed as the process's
// services for the life of this object, with a profile in memory.
#include "support/ui/TestClipboard.h"
#include "support/ui/TestOutside.h"
#include "support/ui/TestPrompt.h"
#include "support/ui/TestTimers.h"
#include "support/ui/TestWindow.h"
#include "ui/core/MemoryProfile.h"
#include "ui/core/Services.h"

namespace plat::test {

class TestUi {
public:
    TestUi() : scope_(Services{&timers, &clipboard, &prompt, &launcher, &modules, &printers, &http, &profile}) {}

    TestTimers timers;
    TestClipboard clipboard;
    TestPrompt prompt;
    TestLauncher launcher;
    TestModuleLoader modules;
    TestPrinterBackend printers;
    TestHttpClient http;
    MemoryProfile profile;

private:
    ScopedServices scope_;
};

}  // namespace plat::test

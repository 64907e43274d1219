#pragma once
// The seam objects the process uses, installed once by the program (or by a
// test) before any window exists; application code reaches them here.
// Whatever is not installed is null.
namespace plat {

class Timers;
class Clipboard;
class Prompt;
class Launcher;
class ModuleLoader;
class PrinterBackend;
class HttpClient;
class Profile;

struct Services {
    Timers *timers = nullptr;
    Clipboard *clipboard = nullptr;
    Prompt *prompt = nullptr;
    Launcher *launcher = nullptr;
    ModuleLoader *modules = nullptr;
    PrinterBackend *printers = nullptr;
    HttpClient *http = nullptr;
    Profile *profile = nullptr;
};

// The installed set. The objects are owned by whoever installed them.
const Services &services();
// Replaces the installed set; on the user-interface thread, before workers start.
void InstallServices(const Services &services);

// The screen as a device context of the desktop reports it; the Qt
// services set it from the primary screen, tests keep the defaults or set theirs.
struct ScreenMetrics {
    int dpi = 96;      // logical pixels per inch
    int width = 1920;  // pixels
    int height = 1080;
};
const ScreenMetrics &screenMetrics();
void SetScreenMetrics(const ScreenMetrics &metrics);

// Installs a set for one scope and puts the previous one back after it.
class ScopedServices {
public:
    explicit ScopedServices(const Services &installed) : previous_(services()) { InstallServices(installed); }
    ~ScopedServices() { InstallServices(previous_); }
    ScopedServices(const ScopedServices &) = delete;
    ScopedServices &operator=(const ScopedServices &) = delete;

private:
    Services previous_;
};

}  // namespace plat

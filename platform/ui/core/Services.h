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

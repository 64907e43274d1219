#pragma once
// The script engine's document registry over the books of the process:
// each registered book is a script document (its form model, view window
// and pages) under its name, and selections, scripts and field events go
// to the engine's plain functions. Every book's scripts run with their own
// document as scope; a name that was never registered selects nothing.
#include <map>
#include <memory>
#include <string>

#include "book/BookServices.h"

namespace tavro {

class BookScriptDocument;

class BookScriptService : public ScriptEngineService {
public:
    BookScriptService();
    ~BookScriptService() override;

    // Without an engine (running or waiting for its first script) nothing
    // registers and nothing is selected.
    void RegisterDocument(const std::string &name, CPDFBook *book) override;
    void UnregisterDocument(const std::string &name) override;
    // Kept with the document until the engine starts, when it waits for
    // its first script.
    void SetStartScript(const std::string &name, const std::string &script) override;
    // A failed selection leaves the engine unlocked.
    bool SelectDocument(const std::string &name) override;
    void RunScript(const std::string &script) override;
    void RunFieldEvent(const std::string &target, const std::string &source, const std::string &eventName,
                       const std::string &script) override;
    void Unlock() override;

    bool IsRegistered(const std::string &name) const { return documents_.count(name) != 0; }

private:
    std::map<std::string, std::unique_ptr<BookScriptDocument>> documents_;
    std::string selected_;
};

// The process's service (made on first use, kept to exit).
BookScriptService &GetBookScriptService();

// Installs the script service and the form model in the book service
// factory; books made afterwards run their documents' scripts.
void InstallBookScripts();

}  // namespace tavro

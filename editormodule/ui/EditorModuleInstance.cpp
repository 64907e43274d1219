#include "editormodule/ui/EditorModuleInstance.h"

#include <QApplication>

#include <memory>
#include <string>

#include "annotations/edit/book/EditorAnnotService.h"
#include "book/BookServices.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/ui/ModuleDialogs.h"
#include "ui/core/IniProfile.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Services.h"
#include "ui/qt/QtServices.h"

namespace tavro {
namespace {

// The folder of the module file itself (the program folder when it is
// installed beside the program).
std::string ThisModuleFolder() { return plat::LoadedFileFolder(reinterpret_cast<const void *>(&ThisModuleFolder)); }

// The module's copies of the process-wide services: the seam over Qt in a
// host with a QApplication (the profile alone in one without), and the book
// services every host of books installs.
class ModuleInstance {
public:
    ModuleInstance() : app_(ThisModuleFolder()) {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            qt_ = std::make_unique<plat::QtServices>();
            RegisterModuleDialogs(qt_->prompt);
            plat::InstallServices(qt_->services());
        } else {
            profile_ = std::make_unique<plat::IniProfile>(plat::DefaultProfilePath());
            plat::Services services;
            services.profile = profile_.get();
            plat::InstallServices(services);
        }
        BookServiceFactory books = GetBookServiceFactory();
        AddEditingServices(books);
        SetBookServiceFactory(books);
        app_.InitInstance();
    }
    ~ModuleInstance() {
        app_.ExitInstance();
        plat::InstallServices({});
    }
    CTavroEditorModuleApp &app() { return app_; }

private:
    std::unique_ptr<plat::QtServices> qt_;
    std::unique_ptr<plat::IniProfile> profile_;
    CTavroEditorModuleApp app_;
};

}  // namespace

CTavroEditorModuleApp &EditorModuleApp() {
    static ModuleInstance instance;
    return instance.app();
}

}  // namespace tavro

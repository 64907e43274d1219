#pragma once
// The module's one application object, started on the first entry point a
// host calls (after every static object of the module's own copies is
// made) and ended when the host unloads the module.
namespace tavro {

class CTavroEditorModuleApp;

CTavroEditorModuleApp &EditorModuleApp();

}  // namespace tavro

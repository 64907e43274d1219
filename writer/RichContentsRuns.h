#pragma once
// The rich-text model behind the document model's free-text style
// setters: they change every run of an annotation's rich contents through
// it. Installed once at start-up (and by the tests that need it).
namespace tavro {

void InstallRichContentsEditor();

}  // namespace tavro

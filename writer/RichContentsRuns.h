#pragma once
// The rich-text model behind the document model's free-text style
// setters: they change every run of an annotation's rich contents through
// it. Every writer installs it (documents are edited through one); calling
// it again does nothing more.
namespace tavro {

void InstallRichContentsEditor();

}  // namespace tavro

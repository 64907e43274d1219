#pragma once
// The pop-up note window in its three roles, installed at start-up: the
// annotation layer's live note over the page view, the hidden window whose
// picture becomes an open note's snapshot, and the annotation pane's reply
// editor.
namespace tavro {

void InstallPopupNotes();

}  // namespace tavro

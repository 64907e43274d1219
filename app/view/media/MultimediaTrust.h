#pragma once
// Whether a document may play audio and video: images, packages and PDF
// always may; otherwise the media's earlier answer, the documents the user
// always trusts (kept in the profile), or the CProtectDlg question.
#include <string>

namespace plat {
class Window;
}
struct MediaPlaySettings;

namespace tavro {

// The question's dialog, run through plat::Prompt by this name. Fields:
// kProtectOnce and kProtectAlways, "1" for the chosen one.
extern const char kProtectDialogName[];  // "CProtectDlg"
extern const char kProtectOnce[];        // "1000": allow this time only
extern const char kProtectAlways[];      // "1001": always allow this document

// The CProtectDlg question; true on OK, *always set from the choice.
bool RunProtectDialog(bool *always);

// True when the media may play now; may ask, and may remember the document.
bool MultimediaTrustCheck(MediaPlaySettings &settings, plat::Window *parent);

// The profile key of the trusted documents.
std::string TrustedMediaKey();
// Forgets the list read from the profile, as a new process would (tests).
void ForgetTrustedMediaDocuments();

}  // namespace tavro

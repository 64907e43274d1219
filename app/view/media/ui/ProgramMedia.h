#pragma once
// The program's media: the trust question, the Qt Multimedia backend, the
// media windows and the players.
namespace plat {
class QtPrompt;
}

namespace tavro {

// Installs them all, the question on the prompt.
void InstallProgramMedia(plat::QtPrompt *prompt);

}  // namespace tavro

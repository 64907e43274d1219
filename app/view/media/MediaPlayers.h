#pragma once
// The factories of the media players, chosen by media type, and their
// installation into the registry with the trust check.
#include <memory>

#include "view/media/IMediaPlayer.h"

namespace tavro {

extern const char kFailedMediaPlayer[];      // "Failed to create Media Player Viewer"
extern const char kFailedAnimationPlayer[];  // "Failed to create Animation Player Viewer"

// Each makes the player and creates it at rect in window; when that fails
// the user is told and the result is null.
std::unique_ptr<IMediaPlayer> NewMediaWMPlayer(const BookMediaPlay &play, plat::Window *window,
                                               const plat::ui::Rect &rect);
// Flash has no player here: always the message and null.
std::unique_ptr<IMediaPlayer> NewMediaSWFPlayer(const BookMediaPlay &play, plat::Window *window,
                                                const plat::ui::Rect &rect);
std::unique_ptr<IMediaPlayer> NewMediaAnimationPlayer(const BookMediaPlay &play, plat::Window *window,
                                                      const plat::ui::Rect &rect);
// The factory of the play's media type.
std::unique_ptr<IMediaPlayer> NewMediaPlayer(const BookMediaPlay &play, plat::Window *window,
                                             const plat::ui::Rect &rect);

// Installs NewMediaPlayer, MultimediaTrustCheck and the clip preparation of
// the book's media actions.
void InstallMediaPlayers();

}  // namespace tavro

#include "view/media/MediaPlayers.h"

#include "book/BookServices.h"
#include "document/MediaAction.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/media/MediaAnimationPlayer.h"
#include "view/media/MediaClipFiles.h"
#include "view/media/MediaPlayerManager.h"
#include "view/media/MediaWMPlayer.h"
#include "view/media/MultimediaTrust.h"

namespace tavro {

const char kFailedMediaPlayer[] = "Failed to create Media Player Viewer";
const char kFailedAnimationPlayer[] = "Failed to create Animation Player Viewer";

namespace {

void TellFailure(const char *text) {
    if (plat::Prompt *prompt = plat::services().prompt) prompt->messageBox(plat::MessageBoxRequest{text, {}});
}

std::unique_ptr<IMediaPlayer> Created(std::unique_ptr<IMediaPlayer> player, plat::Window *window,
                                      const plat::ui::Rect &rect, const char *failure) {
    if (player && player->Create(window, rect)) return player;
    TellFailure(failure);
    return nullptr;
}

}  // namespace

std::unique_ptr<IMediaPlayer> NewMediaWMPlayer(const BookMediaPlay &play, plat::Window *window,
                                               const plat::ui::Rect &rect) {
    return Created(std::make_unique<MediaWMPlayer>(play), window, rect, kFailedMediaPlayer);
}

std::unique_ptr<IMediaPlayer> NewMediaSWFPlayer(const BookMediaPlay &, plat::Window *, const plat::ui::Rect &) {
    TellFailure(kFailedMediaPlayer);
    return nullptr;
}

std::unique_ptr<IMediaPlayer> NewMediaAnimationPlayer(const BookMediaPlay &play, plat::Window *window,
                                                      const plat::ui::Rect &rect) {
    return Created(std::make_unique<MediaAnimationPlayer>(play), window, rect, kFailedAnimationPlayer);
}

std::unique_ptr<IMediaPlayer> NewMediaPlayer(const BookMediaPlay &play, plat::Window *window,
                                             const plat::ui::Rect &rect) {
    const int type = play.settings ? play.settings->mediaType : kMediaUnknown;
    if (type == kMediaFlash) return NewMediaSWFPlayer(play, window, rect);
    if (type == kMediaGif || type == kMediaSlideShow || type == kMediaAnimation || type == kMediaImage ||
        type == kMediaPdf)
        return NewMediaAnimationPlayer(play, window, rect);
    return NewMediaWMPlayer(play, window, rect);
}

void InstallMediaPlayers() {
    MediaPlayerManager::SetPlayerFactory(NewMediaPlayer);
    MediaPlayerManager::SetTrustCheck([](const BookMediaPlay &play, plat::Window *window) {
        return play.settings && MultimediaTrustCheck(*play.settings, window);
    });
    BookServiceFactory services = GetBookServiceFactory();
    services.extractMediaFile = [](LinkAction *action, const std::string &folder) {
        ExtractActionMediaFile(action, folder);
        return true;
    };
    SetBookServiceFactory(services);
}

}  // namespace tavro

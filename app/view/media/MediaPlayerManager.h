#pragma once
// The process-wide registry of media players: per host window, one player
// per media object (the action's play settings), created through the
// installed factory after the installed trust check, and the temporary
// media files of each window. One re-entrant lock guards it; Lock tells a
// nested entry of the same thread apart, and the walk (FirstPlayer,
// NextPlayer, TakeCurrent) keeps its position in the registry, so it runs
// under the lock only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/BookGeometry.h"
#include "view/media/IMediaPlayer.h"

struct MediaPlaySettings;

namespace MediaPlayerManager {

// Makes and creates a player for the record at rect in window; null when
// it cannot. Without a factory no media plays.
using PlayerFactory = std::function<std::unique_ptr<IMediaPlayer>(const tavro::BookMediaPlay &play,
                                                                  plat::Window *window, const plat::ui::Rect &rect)>;
// Whether the document may play this media now (it may ask the user).
using TrustCheck = std::function<bool(const tavro::BookMediaPlay &play, plat::Window *window)>;
void SetPlayerFactory(PlayerFactory factory);
void SetTrustCheck(TrustCheck check);

// The player of this media in this window, made when needed; null when the
// trust check refuses, the factory cannot make one, or the existing player
// still plays (it is left alone). The caller opens a non-null result.
IMediaPlayer *CreatePlayer(plat::Window *window, const tavro::BookMediaPlay &play, const plat::ui::Rect &rect);
// True for the first entry of this thread, false for a nested one.
bool Lock();
void Unlock();
IMediaPlayer *FirstPlayer(plat::Window *window);
IMediaPlayer *NextPlayer();
// Takes the current player out (the caller deletes it); the walk goes on
// with the one after it.
std::unique_ptr<IMediaPlayer> TakeCurrent();
void DestroyAll(plat::Window *window);
// Records a temporary media file or folder of the window once.
void AddTempFile(plat::Window *window, const std::string &path);
// What DeleteTempFiles would remove for the window, in the order recorded.
std::vector<std::string> TempFiles(plat::Window *window);
void DeleteTempFiles(plat::Window *window);

// Holds the lock for a scope; entered() is false for a nested entry.
class ScopedLock {
public:
    ScopedLock() : entered_(Lock()) {}
    ~ScopedLock() { Unlock(); }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};

}  // namespace MediaPlayerManager

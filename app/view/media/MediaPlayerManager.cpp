#include "view/media/MediaPlayerManager.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "book/EngineStartup.h"
#include "document/MediaAction.h"
#include "view/media/MediaClipFiles.h"

int IMediaPlayer::GetMediaId() const { return play_.settings ? play_.settings->screenAnnot.num : 0; }

namespace MediaPlayerManager {

namespace {

using PlayerMap = std::map<const MediaPlaySettings *, std::unique_ptr<IMediaPlayer>>;

struct Registry {
    std::recursive_mutex mutex;
    std::thread::id owner;
    int depth = 0;
    std::map<plat::Window *, PlayerMap> players;
    std::multimap<plat::Window *, std::string> tempFiles;
    PlayerMap *walk = nullptr;
    PlayerMap::iterator at;
    PlayerFactory factory;
    TrustCheck trust;
};

Registry &R() {
    static Registry registry;
    return registry;
}

}  // namespace

void SetPlayerFactory(PlayerFactory factory) {
    ScopedLock lock;
    R().factory = std::move(factory);
}

void SetTrustCheck(TrustCheck check) {
    ScopedLock lock;
    R().trust = std::move(check);
}

bool Lock() {
    Registry &r = R();
    r.mutex.lock();
    const bool first = r.depth == 0;
    r.owner = std::this_thread::get_id();
    ++r.depth;
    return first;
}

void Unlock() {
    Registry &r = R();
    if (--r.depth == 0) r.owner = {};
    r.mutex.unlock();
}

IMediaPlayer *CreatePlayer(plat::Window *window, const tavro::BookMediaPlay &play, const plat::ui::Rect &rect) {
    ScopedLock lock;
    Registry &r = R();
    PlayerMap &map = r.players[window];
    const auto trusted = [&] { return !r.trust || r.trust(play, window); };
    auto found = map.find(play.settings);
    if (found != map.end() && found->second) {
        // A running player is left alone; a stopped one plays again.
        if (found->second->IsPlaying() || !trusted()) return nullptr;
        found->second->GetPlay() = play;
        return found->second.get();
    }
    if (found == map.end() && !trusted()) return nullptr;
    // The clip is written or unpacked only once the media may play.
    if (play.settings) {
        tavro::PrepareMediaFile(*play.settings);
        if (play.settings->isTempFile) AddTempFile(window, play.settings->mediaPath);
    }
    std::unique_ptr<IMediaPlayer> player = r.factory ? r.factory(play, window, rect) : nullptr;
    if (!player) return nullptr;
    IMediaPlayer *made = player.get();
    // A walk in progress keeps its place: map iterators survive inserts.
    map[play.settings] = std::move(player);
    return made;
}

IMediaPlayer *FirstPlayer(plat::Window *window) {
    Registry &r = R();
    auto found = r.players.find(window);
    r.walk = found == r.players.end() ? nullptr : &found->second;
    if (!r.walk) return nullptr;
    r.at = r.walk->begin();
    while (r.at != r.walk->end() && !r.at->second) ++r.at;
    return r.at == r.walk->end() ? nullptr : r.at->second.get();
}

IMediaPlayer *NextPlayer() {
    Registry &r = R();
    if (!r.walk || r.at == r.walk->end()) return nullptr;
    do ++r.at;
    while (r.at != r.walk->end() && !r.at->second);
    return r.at == r.walk->end() ? nullptr : r.at->second.get();
}

std::unique_ptr<IMediaPlayer> TakeCurrent() {
    Registry &r = R();
    if (!r.walk || r.at == r.walk->end()) return nullptr;
    std::unique_ptr<IMediaPlayer> taken = std::move(r.at->second);
    r.at = r.walk->erase(r.at);
    return taken;
}

void DestroyAll(plat::Window *window) {
    std::vector<std::unique_ptr<IMediaPlayer>> doomed;
    {
        ScopedLock lock;
        Registry &r = R();
        auto found = r.players.find(window);
        if (found == r.players.end()) return;
        for (auto &entry : found->second)
            if (entry.second) doomed.push_back(std::move(entry.second));
        if (r.walk == &found->second) r.walk = nullptr;
        r.players.erase(found);
    }
    // Players are deleted outside the lock: a player may post on its way.
}

void AddTempFile(plat::Window *window, const std::string &path) {
    ScopedLock lock;
    Registry &r = R();
    const auto range = r.tempFiles.equal_range(window);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == path) return;
    r.tempFiles.emplace(window, path);
}

std::vector<std::string> TempFiles(plat::Window *window) {
    ScopedLock lock;
    const auto range = R().tempFiles.equal_range(window);
    std::vector<std::string> paths;
    for (auto it = range.first; it != range.second; ++it) paths.push_back(it->second);
    return paths;
}

void DeleteTempFiles(plat::Window *window) {
    ScopedLock lock;
    Registry &r = R();
    const auto range = r.tempFiles.equal_range(window);
    namespace fs = std::filesystem;
    fs::path inside = fs::path(GetAppTempFolder()).lexically_normal();
    if (!inside.has_filename()) inside = inside.parent_path();
    for (auto it = range.first; it != range.second; ++it) {
        // Only what lies inside this instance's private folder is ours.
        const fs::path path = fs::path(it->second).lexically_normal();
        const auto [end, rest] = std::mismatch(inside.begin(), inside.end(), path.begin(), path.end());
        if (inside.empty() || end != inside.end() || rest == path.end()) continue;
        std::error_code error;
        // A link is removed itself, never followed into.
        const auto status = std::filesystem::symlink_status(it->second, error);
        if (error || !std::filesystem::exists(status)) continue;
        if (std::filesystem::is_directory(status))
            std::filesystem::remove_all(it->second, error);
        else
            std::filesystem::remove(it->second, error);
    }
    r.tempFiles.erase(range.first, range.second);
}

}  // namespace MediaPlayerManager

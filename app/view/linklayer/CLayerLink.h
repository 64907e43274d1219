#pragma once
// The page view's "LINK" layer: with the hand tool it follows links and
// annotation actions (press feedback in the link's highlight style, the
// mouse-down, up, enter and exit actions), performs Launch and URI actions
// after asking, runs the page-visible and page-invisible actions as pages
// scroll in and out of view, and places and drives the media players of
// the page's screen annotations: playing in their rectangle, stepping
// through their subtitles in time with playback (the current one
// highlighted), and the Resume and Stop menu of a screen annotation.
//
// Split by concern: CLayerLink.cpp (mouse, commands, page visibility,
// drawing), CLayerLinkActions.cpp (Launch and URI), CLayerLinkMedia.cpp
// (media events, timers and the subtitle machine).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "book/BookGeometry.h"
#include "view/CLayerBase.h"

class IMediaPlayer;
class LinkAction;
class LinkLaunch;
class LinkRendition;
class LinkURI;
class PageAnnotation;
struct MediaPlaySettings;

namespace tavro {
struct BookMediaPlay;
}

// The name the view finds its link layer by.
constexpr char16_t kLinkLayerName[] = u"LINK";

class CLayerLink : public CLayerBase {
public:
    // Window timers of a media: this plus the media id (or the animation's
    // object number).
    static constexpr int kMediaTimerBase = 33071;
    static constexpr uint32_t kDefaultHighlightColor = 0x00FFC8;  // RGB(200, 255, 0)
    static constexpr int kDefaultHighlightOpacity = 80;

    CLayerLink(CPDFBook *book, plat::Window *view);
    ~CLayerLink() override;

    void Attach(CPDFBook *book, plat::Window *view) override;
    void Reset(bool final) override;
    int Show(bool show) override;
    void Draw(tavro::ViewDC *dc) override;
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonUp(unsigned flags, tavro::BookPoint point) override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonDblClk(unsigned, tavro::BookPoint) override { return false; }
    bool OnRButtonDown(unsigned flags, tavro::BookPoint point) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, tavro::CmdUI &ui) override;

    int hoverAnnot = 0;
    int menuAnnot = 0;
    int firstVisible = 0, lastVisible = 0;
    // Renditions with subtitles whose player runs in this window, by media
    // id; borrowed from the actions that started them.
    std::map<int, LinkRendition *> subtitleMap;
    uint32_t highlightColor = kDefaultHighlightColor;  // 0x00BBGGRR
    int highlightOpacity = kDefaultHighlightOpacity;

private:
    // A media timer's procedure: the event it turns into.
    enum class TimerKind { Span, Subtitle, Animation };

    bool HasDocument() const;
    bool HandTool() const;
    void RunTrigger(PageAnnotation *annot, const char *trigger, bool withAnnot);
    void PageVisibilityPass();
    void ResumeCommand();

    // Launch and URI (CLayerLinkActions.cpp): 1 consumed, 0 other kinds.
    int RunLinkAction(LinkAction *action);
    void RunLaunch(const std::string &fileName);
    void RunUri(std::string uri);
    void StartTarget(const std::string &path);

    // Media (CLayerLinkMedia.cpp).
    int OnMediaEvent(uint32_t code, intptr_t arg);
    void StopPlayers(int mediaId, bool endOnly);
    void Play(tavro::BookMediaPlay *play, bool orResume);
    void Resume(int mediaId);
    void Pause(int mediaId);
    void SubtitleStep(int mediaId);
    void DrawAnimationFrame(int mediaId);
    void StartAnimation(int annotNum);
    void DestroyPlayers();
    void ShowPlayers(bool visible, bool onlyVisiblePages);
    void DrawSubtitleHighlights(tavro::ViewDC *dc, bool allowed);
    void PlacePlayers(bool allowed);
    // Under the registry lock: the first player of this window with the id.
    IMediaPlayer *FindPlayer(int mediaId);
    // The rectangle of a play record on the screen, grown by 4 pixels,
    // repainted when its page is visible.
    void InvalidateMedia(const tavro::BookMediaPlay &play);
    plat::ui::Rect MediaRect(const tavro::BookMediaPlay &play);
    // Seam timers, one per id: setting one again replaces it.
    void SetMediaTimer(int id, int64_t ms, TimerKind kind);
    void KillMediaTimer(int id);
    void KillAllTimers();
    // The resume rule: the subtitle a position (milliseconds) lies in or
    // waits for; the timer to its next edge.
    void SeekSubtitles(int mediaId, LinkRendition *rendition, int64_t positionMs);

    std::map<int, uint64_t> timers_;
    // The page of hoverAnnot.
    int hoverPage_ = 0;
};

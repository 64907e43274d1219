// The link layer's media: players placed in their annotation's rectangle,
// started, resumed, paused and stopped on the book's media events, their
// span and subtitle timers, the subtitle machine that follows playback, the
// current subtitle's highlight and the frames of animations in the page.
// Every walk of the players holds the registry lock; a nested entry does
// nothing, and the lock is left before an event that takes it is sent.
#include <algorithm>
#include <chrono>
#include <memory>

#include "book/BookMediaPlay.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "document/MediaAction.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"
#include "ui/core/Services.h"
#include "ui/core/Timers.h"
#include "view/ViewConstants.h"
#include "view/linklayer/CLayerLink.h"
#include "view/linklayer/LinkHighlight.h"
#include "view/media/MediaPlayerManager.h"

namespace {

constexpr int kMediaMargin = 4;
constexpr double kMsPerSecond = 1000.0;
// A subtitle this close ahead is entered, one this close to its end left,
// at once; a paused player is asked again after the retry; a wait for a
// far edge is cut to the longest step and checked again then.
constexpr int64_t kEnterSlackMs = 10;
constexpr int64_t kLeaveSlackMs = 5;
constexpr int64_t kPausedRetryMs = 10;
constexpr int64_t kLongestStepMs = 1000;
constexpr int kPercent = 100;
constexpr int kOpaque = 255;

LinkRendition *RenditionOf(const tavro::BookMediaPlay &play) {
    LinkAction *action = play.settings ? play.settings->action : nullptr;
    return action && action->GetKind() == actionRendition ? static_cast<LinkRendition *>(action) : nullptr;
}

LinkRendition *RenditionOf(IMediaPlayer *player) { return player ? RenditionOf(player->GetPlay()) : nullptr; }

int MediaIdOf(const tavro::BookMediaPlay &play) { return play.settings ? play.settings->screenAnnot.num : 0; }

int64_t PositionMs(IMediaPlayer *player) { return int64_t(player->GetPosition() * kMsPerSecond); }

int FirstSubtitleOnPage(const LinkRendition *r, int page) {
    for (int i = 0; i < r->GetAreaCount(); ++i)
        if (r->GetArea(i)->pageNum == page) return i;
    return -1;
}

}  // namespace

int CLayerLink::OnMediaEvent(uint32_t code, intptr_t arg) {
    switch (code) {
        case DOC_EVENT_PAGE_LEAVE: ShowPlayers(false, false); return 0;
        case DOC_EVENT_PAGE_ENTER:
            if (arg == 0) ShowPlayers(true, true);
            return 0;
        case DOC_EVENT_ANIMATION_START:
            if (arg > 0) StartAnimation(int(arg));
            return 0;
        case DOC_EVENT_ANIMATION_STOP:
        case DOC_EVENT_MEDIA_STOP:
        case DOC_EVENT_MEDIA_END:
            if (arg <= 0) return 1;
            StopPlayers(int(arg), code == DOC_EVENT_MEDIA_END);
            return 0;
        case DOC_EVENT_SUBTITLE_STEP: SubtitleStep(int(arg)); return 0;
        case DOC_EVENT_MEDIA_RESUME:
        case DOC_EVENT_MEDIA_PAUSE:
        case DOC_EVENT_MEDIA_PLAY_OR_RESUME:
        case DOC_EVENT_MEDIA_PLAY:
            if (!arg) return 1;
            if (code == DOC_EVENT_MEDIA_RESUME)
                Resume(int(arg));
            else if (code == DOC_EVENT_MEDIA_PAUSE)
                Pause(int(arg));
            else
                Play(reinterpret_cast<tavro::BookMediaPlay *>(arg), code == DOC_EVENT_MEDIA_PLAY_OR_RESUME);
            return 0;
        case DOC_EVENT_MEDIA_FRAME: DrawAnimationFrame(int(arg)); return 0;
        case DOC_EVENT_DOC_CLOSED:
        case DOC_EVENT_BEFORE_CLOSE:
        case DOC_EVENT_FULL_SCREEN_BEGIN:
        case DOC_EVENT_FULL_SCREEN_END: DestroyPlayers(); return 0;
        default: return 0;
    }
}

IMediaPlayer *CLayerLink::FindPlayer(int mediaId) {
    for (IMediaPlayer *p = MediaPlayerManager::FirstPlayer(m_view); p; p = MediaPlayerManager::NextPlayer())
        if (p->GetMediaId() == mediaId) return p;
    return nullptr;
}

plat::ui::Rect CLayerLink::MediaRect(const tavro::BookMediaPlay &play) {
    return m_book ? m_book->PageRectToDevice(play.page, play.rect).normalized() : plat::ui::Rect{};
}

void CLayerLink::InvalidateMedia(const tavro::BookMediaPlay &play) {
    if (HasDocument() && m_bookView && m_book->IsPageVisible(play.page))
        m_bookView->InvalidateRect(MediaRect(play).inflated(kMediaMargin));
}

void CLayerLink::SetMediaTimer(int id, int64_t ms, TimerKind kind) {
    KillMediaTimer(id);
    plat::Timers *timers = plat::services().timers;
    if (!timers) return;
    const plat::TimerId timer =
        timers->startOnce(std::chrono::milliseconds(std::max<int64_t>(0, ms)), [this, id, kind] {
            timers_.erase(id);
            if (!m_bookView) return;
            switch (kind) {
                case TimerKind::Span: m_bookView->PostEvent(DOC_EVENT_MEDIA_END, id); break;
                case TimerKind::Subtitle: m_bookView->SendEvent(DOC_EVENT_SUBTITLE_STEP, id); break;
                case TimerKind::Animation: m_bookView->SendEvent(DOC_EVENT_ANIMATION_STOP, id); break;
            }
        });
    if (timer) timers_[id] = timer;
}

void CLayerLink::KillMediaTimer(int id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    if (plat::Timers *timers = plat::services().timers) timers->stop(found->second);
    timers_.erase(found);
}

void CLayerLink::KillAllTimers() {
    plat::Timers *timers = plat::services().timers;
    for (const auto &[id, timer] : timers_)
        if (timers) timers->stop(timer);
    timers_.clear();
}

void CLayerLink::DestroyPlayers() {
    MediaPlayerManager::DestroyAll(m_view);
    // The renditions may be gone with their document: only forgotten.
    subtitleMap.clear();
    KillAllTimers();
}

void CLayerLink::ShowPlayers(bool visible, bool onlyVisiblePages) {
    MediaPlayerManager::ScopedLock lock;
    if (!lock.entered()) return;
    for (IMediaPlayer *p = MediaPlayerManager::FirstPlayer(m_view); p; p = MediaPlayerManager::NextPlayer()) {
        const tavro::BookMediaPlay &play = p->GetPlay();
        if (play.windowType != IMediaPlayer::kInAnnotation) continue;
        if (onlyVisiblePages && !(HasDocument() && m_book->IsPageVisible(play.page))) continue;
        if (visible) p->Move(MediaRect(play));
        p->Show(visible, true);
    }
}

void CLayerLink::StopPlayers(int mediaId, bool endOnly) {
    for (;;) {
        std::unique_ptr<IMediaPlayer> doomed;
        int animation = 0, companion = 0;
        {
            MediaPlayerManager::ScopedLock lock;
            if (!lock.entered()) return;
            for (IMediaPlayer *p = MediaPlayerManager::FirstPlayer(m_view); p && !doomed;
                 p = MediaPlayerManager::NextPlayer()) {
                if (p->GetMediaId() != mediaId) continue;
                const bool stops = !endOnly || p->IsPlaying();
                if (auto found = subtitleMap.find(mediaId); found != subtitleMap.end()) {
                    LinkRendition *r = found->second;
                    const MediaSubtitleInfo *current = r->GetArea(r->selectedArea);
                    if (stops && current && current->animationNum > 0 && current->animationDuration == 1)
                        animation = current->animationNum;
                    r->selectedArea = r->subtitleStep = -1;
                    subtitleMap.erase(found);
                    InvalidateMedia(p->GetPlay());
                }
                // A player that ended by itself stays, without its subtitles.
                if (!stops) continue;
                InvalidateMedia(p->GetPlay());
                if (LinkRendition *r = RenditionOf(p); r && r->HasCompanionAnimation())
                    companion = r->GetCompanionAnimation().num;
                doomed = MediaPlayerManager::TakeCurrent();
            }
        }
        if (!doomed) return;
        KillMediaTimer(mediaId);
        doomed.reset();
        if (m_bookView && animation > 0) m_bookView->SendEvent(DOC_EVENT_ANIMATION_STOP, animation);
        if (m_bookView && companion > 0) m_bookView->SendEvent(DOC_EVENT_ANIMATION_STOP, companion);
    }
}

void CLayerLink::Play(tavro::BookMediaPlay *announced, bool orResume) {
    if (!announced || !announced->settings || !m_bookView) return;
    tavro::BookMediaPlay play = *announced;
    LinkRendition *r = RenditionOf(play);
    const int id = MediaIdOf(play);
    int resumeId = 0;
    std::unique_ptr<IMediaPlayer> doomed;
    {
        MediaPlayerManager::ScopedLock lock;
        if (!lock.entered()) return;
        IMediaPlayer *same = nullptr;
        for (IMediaPlayer *p = MediaPlayerManager::FirstPlayer(m_view); p && !same;
             p = MediaPlayerManager::NextPlayer())
            if (p->GetPlay().settings == play.settings || p->GetMediaId() == id ||
                IsSameMultiPageSubtitleSet(RenditionOf(p), r))
                same = p;
        if (same && orResume) {
            if (same->IsPlaying()) {
                same->Play();
                return;
            }
            resumeId = same->GetMediaId();
        } else if (same) {
            if (LinkRendition *old = RenditionOf(same); old && old->HasCompanionAnimation())
                m_bookView->PostEvent(DOC_EVENT_ANIMATION_STOP, old->GetCompanionAnimation().num);
            if (same->GetMediaId() != id) m_bookView->Invalidate();
            subtitleMap.erase(same->GetMediaId());
            doomed = MediaPlayerManager::TakeCurrent();
        }
    }
    doomed.reset();
    if (resumeId) {
        Resume(resumeId);
        return;
    }
    const int count = r ? r->GetAreaCount() : 0;
    const bool multiPage = IsSameMultiPageSubtitleSet(r, r);
    if (count > 0) {
        const int s = r->subtitleStep;
        if (r->selectedArea < 0 && s >= 0 && s / 2 < count && r->GetArea(s / 2)->pageNum == play.page) {
            play.startSeconds = r->GetArea(s / 2)->start / kMsPerSecond;
        } else if (multiPage) {
            if (const int first = FirstSubtitleOnPage(r, play.page); first >= 0)
                play.startSeconds = r->GetArea(first)->start / kMsPerSecond;
        }
    }
    IMediaPlayer *player = MediaPlayerManager::CreatePlayer(m_view, play, MediaRect(play));
    if (!player) return;
    player->Open();
    if (play.durationSeconds > 0) SetMediaTimer(id, int64_t(play.durationSeconds * kMsPerSecond), TimerKind::Span);
    if (count > 0)
        subtitleMap[id] = r;
    else
        subtitleMap.erase(id);
    if (r && r->HasCompanionAnimation())
        m_bookView->PostEvent(DOC_EVENT_ANIMATION_START, r->GetCompanionAnimation().num);
    if (count > 0 && r->selectedArea < 0) {
        const int s = r->subtitleStep;
        if (s < 0 || s / 2 >= count) {
            if (multiPage) {
                r->subtitleStep = 2 * std::max(0, FirstSubtitleOnPage(r, play.page));
                SetMediaTimer(id, 0, TimerKind::Subtitle);
            } else {
                r->subtitleStep = 0;
                SetMediaTimer(id, r->GetArea(0)->start, TimerKind::Subtitle);
            }
        } else {
            SetMediaTimer(id, 0, TimerKind::Subtitle);
            if (r->GetArea(s / 2)->pageNum == play.page) r->subtitleStep = 2 * (s / 2);
        }
    } else if (count > 0) {
        const MediaSubtitleInfo *current = r->GetArea(r->selectedArea);
        if (current && current->animationNum > 0) {
            m_bookView->PostEvent(DOC_EVENT_ANIMATION_START, current->animationNum);
            if (current->animationDuration > 1)
                SetMediaTimer(current->animationNum, current->animationDuration, TimerKind::Animation);
        }
    }
    if (count > 0 || (r && !r->screenQuads.empty())) InvalidateMedia(play);
}

void CLayerLink::SeekSubtitles(int mediaId, LinkRendition *r, int64_t p) {
    int64_t previousEnd = 0;
    for (int n = 0; n < r->GetAreaCount(); ++n) {
        const MediaSubtitleInfo *a = r->GetArea(n);
        if (p >= previousEnd && p < a->start) {
            r->selectedArea = -1;
            r->subtitleStep = 2 * n;
            SetMediaTimer(mediaId, a->start - p, TimerKind::Subtitle);
            return;
        }
        if (p >= a->start && p < a->end) {
            r->selectedArea = n;
            r->subtitleStep = 2 * n + 1;
            SetMediaTimer(mediaId, a->end - p, TimerKind::Subtitle);
            if (a->animationNum > 0) {
                m_bookView->PostEvent(DOC_EVENT_ANIMATION_START, a->animationNum);
                if (a->animationDuration > 1)
                    SetMediaTimer(a->animationNum, a->animationDuration, TimerKind::Animation);
            }
            return;
        }
        previousEnd = a->end;
    }
}

void CLayerLink::Resume(int mediaId) {
    if (!m_bookView) return;
    MediaPlayerManager::ScopedLock lock;
    if (!lock.entered()) return;
    IMediaPlayer *player = FindPlayer(mediaId);
    if (!player) return;
    const int64_t p = PositionMs(player);
    const tavro::BookMediaPlay &play = player->GetPlay();
    if (!player->IsPlaying()) {
        player->Play();
        if (play.durationSeconds > 0) {
            // What is left of the span; none left stops the media now.
            const int64_t left = int64_t((play.startSeconds + play.durationSeconds) * kMsPerSecond) - p;
            if (left <= 0)
                m_bookView->PostEvent(DOC_EVENT_MEDIA_END, mediaId);
            else
                SetMediaTimer(mediaId, left, TimerKind::Span);
        }
    }
    if (LinkRendition *r = RenditionOf(player); r && r->HasCompanionAnimation())
        m_bookView->PostEvent(DOC_EVENT_ANIMATION_START, r->GetCompanionAnimation().num);
    if (auto found = subtitleMap.find(mediaId); found != subtitleMap.end()) SeekSubtitles(mediaId, found->second, p);
    InvalidateMedia(play);
}

void CLayerLink::Pause(int mediaId) {
    if (!m_bookView) return;
    MediaPlayerManager::ScopedLock lock;
    if (!lock.entered()) return;
    IMediaPlayer *player = FindPlayer(mediaId);
    if (!player) return;
    player->Pause();
    if (auto found = subtitleMap.find(mediaId); found != subtitleMap.end() && found->second->selectedArea >= 0) {
        LinkRendition *r = found->second;
        const MediaSubtitleInfo *current = r->GetArea(r->selectedArea);
        r->selectedArea = r->subtitleStep = -1;
        if (current && current->animationNum > 0 && current->animationDuration == 1)
            m_bookView->PostEvent(DOC_EVENT_ANIMATION_STOP, current->animationNum);
        InvalidateMedia(player->GetPlay());
    }
    if (LinkRendition *r = RenditionOf(player); r && r->HasCompanionAnimation())
        m_bookView->PostEvent(DOC_EVENT_ANIMATION_STOP, r->GetCompanionAnimation().num);
}

void CLayerLink::SubtitleStep(int mediaId) {
    if (!m_bookView) return;
    // Runs again after the animation of a left subtitle was stopped.
    for (bool restart = true; restart;) {
        restart = false;
        int send = 0, sendCode = 0;
        {
            MediaPlayerManager::ScopedLock lock;
            if (!lock.entered() || !HasDocument()) return;
            IMediaPlayer *player = FindPlayer(mediaId);
            auto found = subtitleMap.find(mediaId);
            if (!player || found == subtitleMap.end() || !m_book->IsPageVisible(player->GetPlay().page)) return;
            LinkRendition *r = found->second;
            const MediaSubtitleInfo *atStart = r->GetArea(r->selectedArea);
            const int count = r->GetAreaCount();
            for (int s = r->subtitleStep;;) {
                if (s < 0 || s >= 2 * count) {
                    const MediaSubtitleInfo *current = r->GetArea(r->selectedArea);
                    if (current && current->animationNum > 0 && current->animationDuration == 1) {
                        send = current->animationNum;
                        sendCode = DOC_EVENT_ANIMATION_STOP;
                    }
                    r->selectedArea = r->subtitleStep = -1;
                    break;
                }
                const int n = s / 2;
                const MediaSubtitleInfo *a = r->GetArea(n);
                if (s % 2 == 1) {
                    if (n + 1 < count) {
                        const int64_t ahead = a->end - PositionMs(player);
                        if (ahead >= kLeaveSlackMs) {
                            SetMediaTimer(mediaId, std::min(ahead, kLongestStepMs), TimerKind::Subtitle);
                            return;
                        }
                    }
                    const MediaSubtitleInfo *was = r->GetArea(r->selectedArea);
                    r->subtitleStep = s + 1;
                    r->selectedArea = -1;
                    if (was && was->animationNum > 0 && was->animationDuration == 1) {
                        send = was->animationNum;
                        sendCode = DOC_EVENT_ANIMATION_STOP;
                        restart = true;
                        break;
                    }
                    ++s;
                    continue;
                }
                if (!player->IsPlaying()) {
                    SetMediaTimer(mediaId, kPausedRetryMs, TimerKind::Subtitle);
                    return;
                }
                const int64_t p = PositionMs(player);
                if (a->start - p >= kEnterSlackMs) {
                    SetMediaTimer(mediaId, std::min(a->start - p, kLongestStepMs), TimerKind::Subtitle);
                    return;
                }
                r->selectedArea = n;
                r->subtitleStep = s + 1;
                if (a->end <= p) {
                    ++s;
                    continue;
                }
                SetMediaTimer(mediaId, a->end - p, TimerKind::Subtitle);
                if (a->animationNum > 0) {
                    send = a->animationNum;
                    sendCode = DOC_EVENT_ANIMATION_START;
                    if (a->animationDuration > 1)
                        SetMediaTimer(a->animationNum, a->animationDuration, TimerKind::Animation);
                }
                break;
            }
            const MediaSubtitleInfo *now = r->GetArea(r->selectedArea);
            if (!restart && ((atStart && !atStart->points.empty()) || (now && !now->points.empty())))
                InvalidateMedia(player->GetPlay());
        }
        // The lock is left first: the handler of the event takes it.
        if (send > 0) m_bookView->SendEvent(sendCode, send);
    }
}

void CLayerLink::StartAnimation(int annotNum) {
    if (!HasDocument()) return;
    int first = 0, last = 0;
    m_book->GetVisiblePageRange(&first, &last);
    for (int page = std::max(1, first); page <= last; ++page) {
        PageAnnotation *annot = m_book->FindAnnotByRef(annotNum, -1, page);
        if (!annot) continue;
        LinkAction *action = m_book->GetAnnotTriggerAction(annot, "/");
        if (action && action->GetKind() == actionRendition) {
            auto *r = static_cast<LinkRendition *>(action);
            if (r->GetAreaCount() > 0) r->selectedArea = -1;
            m_book->ExecuteAction(action, annot, nullptr, nullptr);
        }
        return;
    }
}

void CLayerLink::DrawAnimationFrame(int mediaId) {
    if (!IsShown() || !HasDocument() || m_book->m_pageTurnTool || !m_feedback) return;
    MediaPlayerManager::ScopedLock lock;
    if (!lock.entered()) return;
    IMediaPlayer *player = FindPlayer(mediaId);
    if (!player || !m_book->IsPageVisible(player->GetPlay().page)) return;
    const tavro::PixelBuffer pixels = m_feedback->FeedbackPixels();
    const plat::ui::Rect rect = MediaRect(player->GetPlay()).intersected({0, 0, pixels.width, pixels.height});
    if (!pixels || rect.isEmpty()) return;
    {
        std::unique_ptr<plat::Graphics> g =
            plat::Graphics::FromPixels(pixels.pixels + ptrdiff_t(rect.top) * pixels.stride + ptrdiff_t(rect.left) * 4,
                                       rect.width(), rect.height(), pixels.stride);
        if (!g) return;
        player->DrawFrame(g.get());
        g->Flush();
    }
    m_feedback->ShowFeedback(rect);
    // The next frame is armed only once this one is shown.
    player->NextFrame(mediaId);
}

void CLayerLink::DrawSubtitleHighlights(tavro::ViewDC *dc, bool allowed) {
    if (!allowed || !dc || !dc->pixels) return;
    MediaPlayerManager::ScopedLock lock;
    if (!lock.entered()) return;
    const plat::ARGB color = plat::MakeARGB(uint8_t(highlightOpacity * kOpaque / kPercent), uint8_t(highlightColor),
                                            uint8_t(highlightColor >> 8), uint8_t(highlightColor >> 16));
    const plat::SolidBrush brush(color);
    for (IMediaPlayer *p = MediaPlayerManager::FirstPlayer(m_view); p; p = MediaPlayerManager::NextPlayer()) {
        LinkRendition *r = RenditionOf(p);
        if (!r) continue;
        const std::vector<MediaPoint> *points = nullptr;
        int page = 0;
        const bool subtitle = r->selectedArea >= 0;
        if (subtitle) {
            if (const MediaSubtitleInfo *a = r->GetArea(r->selectedArea)) {
                points = &a->points;
                page = a->pageNum;
            }
        } else if (!r->screenQuads.empty()) {
            points = &r->screenQuads;
            page = p->GetPlay().page;
        }
        if (!points || points->empty() || !m_book->IsPageVisible(page)) continue;
        std::vector<double> coords;
        for (const MediaPoint &m : *points) coords.insert(coords.end(), {m.x, m.y});
        std::vector<tavro::BookPoint> device(points->size());
        m_book->PagePointsToDevice(page, coords.data(), device.data(), int(device.size()));
        plat::GraphicsPath path(plat::FillModeWinding);
        tavro::AddHighlightFigures(&path, tavro::HighlightFigures(device, subtitle));
        tavro::DrawPathHighlight(dc->pixels, &dc->clip, brush, path);
    }
}

void CLayerLink::PlacePlayers(bool allowed) {
    MediaPlayerManager::ScopedLock lock;
    if (!lock.entered()) return;
    for (IMediaPlayer *p = MediaPlayerManager::FirstPlayer(m_view); p; p = MediaPlayerManager::NextPlayer()) {
        const tavro::BookMediaPlay &play = p->GetPlay();
        if (play.windowType != IMediaPlayer::kInAnnotation) continue;
        const bool visible = allowed && m_book->IsPageVisible(play.page);
        if (visible) {
            p->Move(MediaRect(play));
            p->SetFrameMode(m_book->m_renderer ? int(m_book->m_renderer->m_rotation) : 0);
        }
        p->Show(visible, true);
    }
}

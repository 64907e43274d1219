#include "view/attach/CEmFileSummaryWnd.h"

#include <algorithm>

#include "book/DocEvents.h"
#include "ui/core/Window.h"
#include "view/attach/SummaryBadge.h"

namespace tavro {

namespace {

SummarySurfaces::Factory &Factory() {
    static SummarySurfaces::Factory factory;
    return factory;
}

constexpr int kFullAlpha = 255;
constexpr int kPercent = 100;

}  // namespace

void SummarySurfaces::SetFactory(Factory factory) { tavro::Factory() = std::move(factory); }

std::unique_ptr<SummarySurface> SummarySurfaces::Create(plat::Window *target, std::function<void()> clicked) {
    return target && tavro::Factory() ? tavro::Factory()(target, std::move(clicked)) : nullptr;
}

CEmFileSummaryWnd::CEmFileSummaryWnd(const SummaryIconSettings &settings) : m_settings(settings) {
    m_settings.alpha = std::clamp(m_settings.alpha, 0, kPercent);
}

CEmFileSummaryWnd::~CEmFileSummaryWnd() = default;

bool CEmFileSummaryWnd::Create(plat::Window *target) {
    m_target = target;
    m_surface = SummarySurfaces::Create(target, [this] { OnLButtonDown(); });
    return bool(m_surface);
}

plat::ui::Rect CEmFileSummaryWnd::GetIconRect() const {
    if (!m_target) return {};
    const plat::ui::Rect r = m_target->clientRect();
    return SummaryIconRect({r.left, r.top, r.right, r.bottom}, m_settings);
}

bool CEmFileSummaryWnd::Refresh(bool show, bool redraw) {
    if (!m_surface) return false;
    if (show && !m_dismissed && !m_hiddenByView) {
        if (redraw || m_memory.empty()) RenderIcon();
    }
    // A badge that cannot be drawn stays hidden.
    if (show && !m_dismissed && !m_hiddenByView && !m_memory.empty()) {
        m_surface->Place(GetIconRect());
        m_shown = true;
        return true;
    }
    m_surface->Hide();
    m_shown = false;
    return false;
}

void CEmFileSummaryWnd::RenderIcon() {
    m_memory = RenderSummaryBadge(m_settings.size, m_count);
    if (!m_memory.empty()) m_surface->SetPicture(m_memory, m_settings.size, m_settings.alpha * kFullAlpha / kPercent);
}

void CEmFileSummaryWnd::SetCount(int n) {
    m_count = n;
    m_hiddenByView = false;
    m_dismissed = false;
    Refresh(n > 0, true);
}

void CEmFileSummaryWnd::OnLButtonDown() {
    m_dismissed = true;
    Refresh(false, false);
    // The frame that holds the view runs the command.
    if (m_target) m_target->post(DOC_EVENT_FRAME_COMMAND, kCmdAttachmentsWindow);
}

}  // namespace tavro

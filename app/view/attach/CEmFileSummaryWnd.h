#pragma once
// The attachment summary popup: a translucent badge with the number of the
// document's attachments in a corner of the page view. A click puts it
// away and opens the attachments pane. Its logic is here; it shows on a
// surface over the view that the program installs (the Qt overlay).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "book/BookGeometry.h"
#include "commands/CommandIds.h"
#include "view/attach/EmbeddedFileSettings.h"

namespace plat {
class Window;
}

namespace tavro {

// Where the badge shows: a child of the view over its corner.
class SummarySurface {
public:
    virtual ~SummarySurface() = default;
    // The badge's size x size pixels (straight ARGB, row by row) and the
    // constant alpha (0..255) by which they are shown.
    virtual void SetPicture(const std::vector<uint32_t> &argb, int size, int alpha) = 0;
    // Shows it at a rectangle of the view's client area.
    virtual void Place(const plat::ui::Rect &client) = 0;
    virtual void Hide() = 0;
};

namespace SummarySurfaces {
// clicked: the left button went down on the surface.
using Factory = std::function<std::unique_ptr<SummarySurface>(plat::Window *target, std::function<void()> clicked)>;
void SetFactory(Factory factory);
// Null without a factory or a target.
std::unique_ptr<SummarySurface> Create(plat::Window *target, std::function<void()> clicked);
}  // namespace SummarySurfaces

class CEmFileSummaryWnd {
public:
    explicit CEmFileSummaryWnd(const SummaryIconSettings &settings);
    ~CEmFileSummaryWnd();
    CEmFileSummaryWnd(const CEmFileSummaryWnd &) = delete;
    CEmFileSummaryWnd &operator=(const CEmFileSummaryWnd &) = delete;

    // Makes the surface on the view; false when there is none.
    bool Create(plat::Window *target);
    bool IsWindow() const { return bool(m_surface); }
    // A new count: the popup comes back unless the count is 0.
    void SetCount(int n);
    // Shows the badge (drawn again when redraw) when show is true and it is
    // neither dismissed nor hidden with the view; true when shown.
    bool Refresh(bool show, bool redraw);
    // The badge's square in the view's client area.
    plat::ui::Rect GetIconRect() const;
    // The left button on the badge.
    void OnLButtonDown();

    int m_count = 0;
    bool m_hiddenByView = false;
    bool m_dismissed = false;
    bool m_shown = false;
    // The badge as last drawn (tests read it).
    const std::vector<uint32_t> &Picture() const { return m_memory; }
    int Size() const { return m_settings.size; }

private:
    void RenderIcon();

    SummaryIconSettings m_settings;
    plat::Window *m_target = nullptr;
    std::unique_ptr<SummarySurface> m_surface;
    std::vector<uint32_t> m_memory;
};

}  // namespace tavro

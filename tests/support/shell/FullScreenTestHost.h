#pragma once
// The full-screen page window's core without a display: the shared test
// window, and a host that records what the core asks of its widget.
#include <utility>
#include <vector>

#include "shell/fullscreen/FullScreenHost.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "support/view/PageCoreTestHost.h"

namespace tavro::test {

class FullScreenTestHost : public RecordingCoreHost<FullScreenHost> {
public:
    void PostCloseFrame() override { ++closes; }
    void TrackPan(BookPoint, const PanMoved &moved) override {
        for (const auto &m : pan) moved(m.first, m.second);
        ++pans;
    }
    BookSize PopupButtonSize(size_t) const override { return buttonSize; }
    void PlacePopupButton(size_t index, BookPoint at, bool shown) override {
        if (placed.size() <= index) placed.resize(index + 1);
        placed[index] = {at, shown};
    }

    int closes = 0;
    std::vector<std::pair<int, int>> pan;  // the moves a pan reports
    int pans = 0;
    BookSize buttonSize{24, 24};
    std::vector<std::pair<BookPoint, bool>> placed;
};

}  // namespace tavro::test

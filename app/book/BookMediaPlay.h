#pragma once
// What the book announces with a media play event (lParam): the action's
// play settings with everything the players need besides them.
#include <string>

struct MediaPlaySettings;

namespace tavro {

struct BookMediaPlay {
    MediaPlaySettings *settings = nullptr;  // the action's
    std::u16string documentName;
    int windowType = 2;             // 2 hidden
    double rect[4] = {0, 0, 0, 0};  // page space: x1, y1, x2, y2
    int rectInt[4] = {0, 0, 0, 0};  // truncated: left, top, right, bottom
    int page = 0;
    int presentation = 0;  // 3 in player books
    double fadeSeconds = 0;
    double lockSeconds = 0;
    bool disableAutoplay = false;
    bool playOnlyOnce = false;
    double startSeconds = 0;  // renditions
    double durationSeconds = 0;
};

}  // namespace tavro

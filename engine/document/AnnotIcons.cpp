// The icon table. The drawings are this program's own.
#include <cstring>

#include "document/AnnotIcons.h"
#include "document/PageAnnotation.h"

namespace {

#define STROKE_STATE "0 G 0 i 0.6 w 4 M 1 j 0 J []0 d "
#define SOUND_STATE "0 G 0 i 0.6 w 4 M 0 j 2 J []0 d "

constexpr int kNoteRow = 8;

const AnnotIconSpec kIcons[] = {
    {"Comment",
     STROKE_STATE "2 17 m 18 17 l 19 16 19 9 18 8 c 9 8 l 4 3 l 5 8 l 2 8 l 1 9 1 16 2 17 c h B "
                  "4 14 m 16 14 l S 4 11.5 m 13 11.5 l S ",
     nullptr, 0, 0, 20, 18},
    {"Check", STROKE_STATE "1 9 m 7 2 l 18 15 l 16.5 16.5 l 7 5.5 l 2.5 10.5 l h B ", nullptr, 0, 0, 19, 17},
    {"Circle",
     STROKE_STATE "19 10 m 19 14.97 14.97 19 10 19 c 5.03 19 1 14.97 1 10 c 1 5.03 5.03 1 10 1 c "
                  "14.97 1 19 5.03 19 10 c h B ",
     nullptr, 0, 0, 20, 20},
    {"Cross",
     STROKE_STATE "2 5 m 7 10 l 2 15 l 5 18 l 10 13 l 15 18 l 18 15 l 13 10 l 18 5 l 15 2 l 10 7 l 5 2 l h B* ",
     nullptr, 0, 0, 20, 20},
    {"Help",
     STROKE_STATE "19 10 m 19 14.97 14.97 19 10 19 c 5.03 19 1 14.97 1 10 c 1 5.03 5.03 1 10 1 c "
                  "14.97 1 19 5.03 19 10 c h B 1.4 w 7 12.5 m 7 15 13 15 13 12.5 c 13 10.5 10 10.5 10 8 c S "
                  "10 5.6 m 10 4.4 l S ",
     nullptr, 0, 0, 20, 20},
    {"Insert", STROKE_STATE "9.91 16.19 m 18.88 0.67 l 0.95 0.67 l 9.91 16.19 l h B ", nullptr, 0, 0, 20, 17},
    {"Key",
     STROKE_STATE "6 4 m 2.69 4 0.5 6.69 0.5 10 c 0.5 13.31 2.69 16 6 16 c 8.6 16 10.8 14.3 11.6 12 c 17.5 12 l "
                  "17.5 9.5 l 16 9.5 l 16 8 l 14 8 l 14 9.5 l 11.6 9.5 l 10.8 6 8.6 4 6 4 c h B "
                  "4.5 10 m 4.5 10.83 3.83 11.5 3 11.5 c 2.17 11.5 1.5 10.83 1.5 10 c S ",
     nullptr, 0, 0, 18, 17},
    {"NewParagraph",
     STROKE_STATE "1 19 m 1 9 l 3 9 l 3 15 l 7 9 l 9 9 l 9 19 l 7 19 l 7 13 l 3 19 l h "
                  "2 7 m 2 1 l 4 1 l 4 3 l 6 3 8 3.5 8 5 c 8 6.5 6 7 4.5 7 c h 4 4.6 m 4 5.6 l 5 5.6 6 5.4 6 5.1 c "
                  "6 4.8 5 4.6 4 4.6 c h f* ",
     nullptr, 0, 0, 13, 20},
    {"Note",
     STROKE_STATE "1 19 m 12 19 l 17 14 l 17 1 l 1 1 l h B 12 19 m 12 14 l 17 14 l S "
                  "4 12 m 10 12 l S 4 9 m 14 9 l S 4 6 m 14 6 l S 4 3.5 m 11 3.5 l S ",
     nullptr, 0, 0, 18, 20},
    {"Paragraph",
     STROKE_STATE "10 19 m 10 1 l 8 1 l 8 17 l 6.5 17 l 6.5 1 l 4.5 1 l 4.5 10 l 2 10 1 12 1 14.5 c "
                  "1 17 2 19 5 19 c h B ",
     nullptr, 0, 0, 11, 20},
    {"RightArrow", STROKE_STATE "1 5 m 11 5 l 11 1 l 19 7 l 11 13 l 11 9 l 1 9 l h B ", nullptr, 0, 0, 20, 14},
    {"RightPointer", STROKE_STATE "1.83 1.21 m 18.63 8.38 l 1.83 15.59 l 3.85 8.26 l 1.83 1.21 l h B ", nullptr, 0, 0,
     20, 17},
    {"Star",
     STROKE_STATE "10 18.5 m 12.35 12.6 l 18.8 12.4 l 13.8 8.4 l 15.5 1.5 l 10 5.4 l 4.5 1.5 l 6.2 8.4 l "
                  "1.2 12.4 l 7.65 12.6 l h B ",
     nullptr, 0, 0, 20, 19},
    {"UpArrow", STROKE_STATE "7.5 1 m 7.5 11 l 3 11 l 9.5 19 l 16 11 l 11.5 11 l 11.5 1 l h B ", nullptr, 0, 0, 19, 20},
    {"UpLeftArrow", STROKE_STATE "1 16 m 1 6 l 4.3 9.3 l 12 1.5 l 15.5 5 l 7.7 12.7 l 11 16 l h B ", nullptr, 0, 0, 17,
     17},
    {"Caret", "0 0 m 6.37 10 l 12.73 0 l 10.6 0 l 6.37 6.6 l 2.13 0 l h f ", nullptr, -1, -1, 13.73, 11},
    {"Graph",
     STROKE_STATE "1 1 m 19 1 l 19 19 l 1 19 l h B 4 3 m 4 9 l 7 9 l 7 3 l h S 8.5 3 m 8.5 15 l 11.5 15 l 11.5 3 l "
                  "h S 13 3 m 13 12 l 16 12 l 16 3 l h S ",
     nullptr, 0, 0, 20, 20},
    {"Paperclip",
     "0 G 0 i 0 w 4 M 1 j 0 J []0 d 5 5 m 5 13 l 5 15.2 3.9 16.5 2.8 16.5 c 1.7 16.5 0.6 15.2 0.6 13 c 0.6 3.5 l "
     "0.6 1.6 1.8 0.5 3.5 0.5 c 5.2 0.5 6.4 1.6 6.4 3.5 c 6.4 12 l 5.6 12 l 5.6 3.5 l 5.6 2.1 4.7 1.3 3.5 1.3 c "
     "2.3 1.3 1.4 2.1 1.4 3.5 c 1.4 13 l 1.4 14.8 2.1 15.7 2.8 15.7 c 3.5 15.7 4.2 14.8 4.2 13 c 4.2 5 l h B ",
     nullptr, 0, 0, 7, 17},
    {"PushPin",
     STROKE_STATE "4 19 m 10 19 l 9 17.5 l 9 12.5 l 12.5 9 l 7.75 9 l 7 1 l 6.25 9 l 1.5 9 l 5 12.5 l 5 17.5 l h B ",
     nullptr, 0, 0, 14, 20},
    {"Tag",
     STROKE_STATE "1 8 m 7 14.5 l 19 14.5 l 19 1.5 l 7 1.5 l h B 6.5 8 m 6.5 8.83 5.83 9.5 5 9.5 c "
                  "4.17 9.5 3.5 8.83 3.5 8 c 3.5 7.17 4.17 6.5 5 6.5 c 5.83 6.5 6.5 7.17 6.5 8 c h S ",
     nullptr, 0, 0, 20, 16},
    {"Speaker",
     SOUND_STATE "1 5 m 5 5 l 10 1 l 10 14 l 5 10 l 1 10 l h B 12.5 5 m 13.8 6.6 13.8 8.4 12.5 10 c S "
                 "15 3 m 17.6 5.8 17.6 9.2 15 12 c S ",
     nullptr, 0, 0, 20, 15},
    {"Mic",
     SOUND_STATE "7 7 m 7 12.5 l 7 13.9 8.1 14.5 10 14.5 c 11.9 14.5 13 13.9 13 12.5 c 13 7 l 13 5.6 11.9 5 10 5 c "
                 "8.1 5 7 5.6 7 7 c h B 5 9 m 5 5 7 3 10 3 c 13 3 15 5 15 9 c S 10 3 m 10 0.5 l S 7 0.5 m 13 0.5 l S ",
     nullptr, 0, 0, 20, 15},
    {"Ear",
     SOUND_STATE "6 9 m 6 12.3 8.2 14.5 11 14.5 c 13.8 14.5 16 12.3 16 9.5 c 16 6.5 13 5.5 12.5 3.5 c "
                 "12 1.5 10.8 0.5 9.5 0.5 c 8 0.5 7 1.6 7 3 c 9.3 3 l 9.3 2.4 9.6 2.1 10 2.1 c 10.5 2.1 10.8 2.7 "
                 "11 3.8 c 11.5 6.2 14.3 7.3 14.3 9.5 c 14.3 11.4 12.8 12.8 11 12.8 c 9.2 12.8 7.7 11.3 7.7 9 c h B ",
     nullptr, 0, 0, 20, 15},
};

#undef STROKE_STATE
#undef SOUND_STATE

}  // namespace

const AnnotIconSpec *PageAnnotation::findIconSpec(const char *name) {
    if (name)
        for (const AnnotIconSpec &icon : kIcons)
            if (std::strcmp(icon.name, name) == 0) return &icon;
    return &kIcons[kNoteRow];
}

int tavro::AnnotIconCount() { return static_cast<int>(sizeof kIcons / sizeof kIcons[0]); }
const AnnotIconSpec *tavro::AnnotIconAt(int i) { return i >= 0 && i < AnnotIconCount() ? &kIcons[i] : nullptr; }

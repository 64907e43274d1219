#pragma once
// Small vector-only pages that every output device renders and compares
// with the reference renderer (header only; the pages are made by PageDocument).
#include <string>

#include "support/RenderFixtures.h"

namespace tavro::test {

struct VectorCase {
    const char *name;
    const char *content;
};

// Vector content over a 200 x 200 page.
inline const VectorCase kVectorCases[] = {
    {"fills", "1 0 0 rg 10 10 80 60 re f 0 0.5 1 rg 100 20 m 190 20 l 145 110 l h f "
              "0.3 g 150 150 m 150 177.6 127.6 200 100 200 c 72.4 200 50 177.6 50 150 c "
              "50 122.4 72.4 100 100 100 c 127.6 100 150 122.4 150 150 c f"},
    {"evenodd", "0 0 1 rg 20 20 m 180 20 l 180 180 l 20 180 l h 60 60 m 140 60 l 140 140 l 60 140 l h f* "
                "1 0 0 rg 100 30 m 130 170 l 20 80 l 180 80 l 70 170 l h f"},
    {"strokes", "0 0 0 RG 12 w 0 J 0 j 20 20 m 60 90 l 100 20 l S 1 J 1 j 110 20 m 140 90 l 180 20 l S "
                "2 J 2 j 0 0 1 RG 20 120 m 60 180 l 100 120 l S 0.5 w 0 J 1 0 0 RG 110 120 m 190 190 l S"},
    {"dashes", "0 0.5 0 RG 4 w [12 6] 0 d 20 20 m 180 20 l S [10 4 2 4] 3 d 20 50 m 180 100 l S "
               "1 J [0 10] 0 d 20 140 m 180 140 l S 8 w 0 J [20 10] 5 d 30 170 m 170 170 l 170 120 l S"},
    {"clips", "q 20 20 100 100 re W n 1 0 0 rg 0 0 200 200 re f Q "
              "q 100 100 m 180 100 l 140 190 l h W* n 0 0 1 rg 80 80 120 120 re f Q "
              "0 g 10 150 30 30 re f"},
    {"transforms", "q 0.8660 0.5 -0.5 0.8660 100 20 cm 1 0 0 rg 0 0 60 30 re f 0 0 1 RG 3 w 0 40 m 60 70 l S Q "
                   "q 2 0 0 0.5 10 150 cm 0 0.6 0 rg 0 0 40 60 re f Q"},
};

}  // namespace tavro::test

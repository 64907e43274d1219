#pragma once
// The small records an annotation model owns: the toggle-layer record of the
// page view and the drag-and-drop record of player books.
#include <cstdint>
#include <string>

// Toggle-layer settings of a model (the annotation XML keeps only hidden,
// open and keep focus).
struct CBremInfo {
    std::u16string action;  // "Zoom" for a zoom box
    int32_t speak = 0;
    std::u16string group;
    int32_t groupType = 0;  // 0 none, 1 another type, 2 "InUnison"
    int32_t disabled = 0;
    int32_t reserved[2] = {0, 0};
    int32_t layout[5] = {10, 60, 60, 40, 60};
    int32_t initialHidden = 0;
    int32_t initialOpen = 0;
    int32_t independent = 0;
    int32_t spare = 0;
    int32_t toggled = 0;
    int32_t keepFocus = 0;
};

// Drag-and-drop settings of a model.
struct DragDropInfo {
    int32_t type = -1;  // -1 none, 0 "Drag", 1 "Drop", 2 "Path", 3 animated screen
    std::u16string source;
    std::u16string target;
    std::u16string path;
    int32_t hotSpot = -1;  // low byte x, next byte y, in percent; -1 none
    int32_t angle = 0;
    int32_t values[6] = {0, 100, 100, 100, 50, 50};
    std::u16string dropId;
    int32_t capacity = 0;
    int32_t alignment = 0;
    int32_t fit = 0;
    int32_t rotate = 0;
    int32_t animation = 0;
    int32_t failAnimation = 0;
    int32_t playAnimation = 0;
    int32_t completeAnimation = 0;
};

#pragma once
// The screenshot run: "--screenshot OUT.png [--wait-ms N] [--size WxH]
// [--password PW]... [--service-url URL] [--ad-url URL] [--ca-file PEM]
// [STEP]... FILE" opens FILE in a window of a fixed size, waits until the
// visible pages are painted, runs the steps in order (each once the view
// settled), waits N ms more, saves the main window and exits.
#include <string>
#include <vector>

#include "shell/ScreenshotSteps.h"

namespace tavro {

struct ScreenshotOptions {
    bool enabled = false;
    std::string output;
    int waitMs = 0;
    int width = 1280;
    int height = 960;
    std::vector<ScreenshotStep> steps;
    // "--password PW", repeatable: what the password prompt is answered,
    // in order; a prompt after them is cancelled.
    std::vector<std::string> passwords;
    // "--service-url URL", "--ad-url URL", "--ca-file PEM": a developer's
    // content service (a loopback server under a test authority).
    std::string serviceUrl, adUrl, caFile;
    std::string error;  // set when the options are malformed
};

// Bounds of what the options accept.
constexpr int kMaxScreenshotWaitMs = 600000;
constexpr int kMinScreenshotSide = 64;
constexpr int kMaxScreenshotSide = 8192;

// Takes the screenshot options out of args (argument 0 stays), leaving the
// program's own arguments in their order.
ScreenshotOptions TakeScreenshotOptions(std::vector<std::string> &args);

}  // namespace tavro

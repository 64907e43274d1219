#include "shell/ScreenshotOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tavro {
namespace {

bool ParseInt(const std::string &text, long min, long max, int *out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    long n = std::strtol(text.c_str(), nullptr, 10);
    if (errno || n < min || n > max) return false;
    *out = int(n);
    return true;
}

bool ParseSize(const std::string &text, int *w, int *h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), kMinScreenshotSide, kMaxScreenshotSide, w) &&
           ParseInt(text.substr(x + 1), kMinScreenshotSide, kMaxScreenshotSide, h);
}

}  // namespace

ScreenshotOptions TakeScreenshotOptions(std::vector<std::string> &args) {
    ScreenshotOptions o;
    std::vector<std::string> rest;
    if (!args.empty()) rest.push_back(args[0]);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        const bool takesValue = a == "--screenshot" || a == "--wait-ms" || a == "--size" || a == "--password" ||
                                a == "--service-url" || a == "--ad-url" || a == "--ca-file" || IsScreenshotStep(a);
        if (!takesValue) {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            o.error = a + " needs a value";
            break;
        }
        const std::string &v = args[++i];
        if (a == "--screenshot") {
            o.enabled = true;
            o.output = v;
        } else if (a == "--wait-ms") {
            if (!ParseInt(v, 0, kMaxScreenshotWaitMs, &o.waitMs)) o.error = "--wait-ms takes 0 to 600000";
        } else if (a == "--size") {
            if (!ParseSize(v, &o.width, &o.height)) o.error = "--size takes WxH, each 64 to 8192";
        } else if (a == "--password") {
            if (v.size() > kMaxStepText) o.error = "--password takes a password of at most 4096 bytes";
            o.passwords.push_back(v);
        } else if (a == "--service-url" || a == "--ad-url" || a == "--ca-file") {
            if (v.size() > kMaxStepText) o.error = a + " takes at most 4096 bytes";
            (a == "--service-url" ? o.serviceUrl : a == "--ad-url" ? o.adUrl : o.caFile) = v;
        } else {
            ScreenshotStep step;
            if (!ParseScreenshotStep(a, v, &step, &o.error)) break;
            o.steps.push_back(step);
        }
        if (!o.error.empty()) break;
    }
    if (o.error.empty() && !o.enabled &&
        (o.waitMs || !o.steps.empty() || !o.passwords.empty() || !o.serviceUrl.empty() || !o.adUrl.empty() ||
         !o.caFile.empty()))
        o.error = "these options need --screenshot";
    if (o.enabled && o.output.empty()) o.error = "--screenshot needs a file name";
    args = std::move(rest);
    return o;
}

}  // namespace tavro

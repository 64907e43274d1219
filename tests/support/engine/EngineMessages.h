#pragma once

// Collects the engine's error messages for one test: installs itself as the
// engine's error callback and puts the previous callback back when it goes.
// Header only: the engine's tests include it, the support library does not.

#include <cstdint>
#include <string>
#include <vector>

#include "core/EngineError.h"

namespace tavro::test {

class EngineMessages {
public:
    struct Message {
        int category;
        int64_t position;
        std::string text;
    };

    EngineMessages() {
        prevFn = GetEngineErrorCallback(&prevData);
        SetEngineErrorCallback(&EngineMessages::collect, this);
    }
    ~EngineMessages() { SetEngineErrorCallback(prevFn, prevData); }
    EngineMessages(const EngineMessages &) = delete;
    EngineMessages &operator=(const EngineMessages &) = delete;

    const std::vector<Message> &all() const { return messages; }
    void clear() { messages.clear(); }
    int count(const std::string &text) const {
        int n = 0;
        for (const Message &m : messages) n += m.text == text;
        return n;
    }
    bool has(const std::string &text) const { return count(text) > 0; }
    // The texts joined with " | ", for failure output.
    std::string joined() const {
        std::string s;
        for (const Message &m : messages) {
            if (!s.empty()) s += " | ";
            s += m.text;
        }
        return s;
    }

private:
    static void collect(void *data, int category, int64_t position, const char *text) {
        static_cast<EngineMessages *>(data)->messages.push_back({category, position, text});
    }

    std::vector<Message> messages;
    EngineErrorCallbackFn prevFn = nullptr;
    void *prevData = nullptr;
};

}  // namespace tavro::test

#pragma once

// Parts of a test that must run in a new process of the test program (with
// another library path, or to see what a fresh process reads back): written
// as TEST_CHILD(Name) { ... } with the usual EXPECT_ and ASSERT_ checks and
// started by RunChild. They are not tests of their own, so a listing never
// shows them run, skipped or disabled.

#include <string>
#include <vector>

namespace tavro::test {

bool RegisterChild(const char *name, void (*body)());

// Runs this program as the child `name`, with the extra environment
// ("NAME=value" each); returns its exit status (0 when every check in it
// held), *output what it printed.
int RunChild(const char *name, const std::vector<std::string> &environment, std::string *output);

}  // namespace tavro::test

#define TEST_CHILD(name)                                                                                               \
    void TavroChild_##name();                                                                                          \
    [[maybe_unused]] const bool kTavroChild_##name = ::tavro::test::RegisterChild(#name, &TavroChild_##name);          \
    void TavroChild_##name()

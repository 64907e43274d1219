#include "support/harness/ChildProcess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "support/Fixtures.h"

namespace tavro::test {

namespace {

constexpr char kChildVariable[] = "TAVRO_TEST_CHILD";

std::map<std::string, void (*)()> &Children() {
    static std::map<std::string, void (*)()> children;
    return children;
}

// In a child, runs its body once gtest is set up (a widget test's
// application made too) and ends the process before any test.
class ChildRunner : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest &unit) override {
        const char *name = std::getenv(kChildVariable);
        if (!name) return;
        int status = 127;
        const auto found = Children().find(name);
        if (found == Children().end()) {
            std::fprintf(stderr, "no child helper named %s\n", name);
        } else {
            found->second();
            status = unit.ad_hoc_test_result().Failed() ? 1 : 0;
        }
        std::fflush(nullptr);
        _exit(status);
    }
};

[[maybe_unused]] const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ChildRunner);
    return true;
}();

}  // namespace

bool RegisterChild(const char *name, void (*body)()) { return Children().emplace(name, body).second; }

int RunChild(const char *name, const std::vector<std::string> &environment, std::string *output) {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0) return -1;
    self.resize(size_t(n));
    std::string command = CommandLine({"env", std::string(kChildVariable) + "=" + name});
    for (const std::string &assignment : environment) command += " " + ShellQuote(assignment);
    return RunTool(command + " " + ShellQuote(self) + " 2>&1", output);
}

}  // namespace tavro::test

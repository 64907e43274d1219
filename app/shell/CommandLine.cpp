#include "shell/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tavro {
namespace {

// Batch mode needs the document, the mode word and the target.
constexpr size_t kBatchArgumentCount = 4;

std::string Lower(const std::string &s) {
    std::string out = s;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// Every leading and every trailing double quote removed.
std::string Unquote(std::string s) {
    size_t begin = s.find_first_not_of('"');
    if (begin == std::string::npos) return {};
    size_t end = s.find_last_not_of('"');
    return s.substr(begin, end - begin + 1);
}

// A page number of "/page:N": digits only, 1 and above, within int.
int ParsePage(const std::string &text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    errno = 0;
    long n = std::strtol(text.c_str(), nullptr, 10);
    if (errno || n < 1 || n > INT_MAX) return 0;
    return int(n);
}

// A switch with a value after its name, in the order they are tried.
struct ValueSwitch {
    const char *name;
    std::string CommandLineValues::*field;
    bool unquote;
};
const ValueSwitch kValueSwitches[] = {
    {"/convert_pdf:", &CommandLineValues::convertSource, true},
    {"/mergefile:", &CommandLineValues::mergeFile, true},
    {"/fake_pdf:", &CommandLineValues::displayPath, true},
    {"/title:", &CommandLineValues::title, false},
};

// True when arg is one of the program's switches or a print switch of the
// standard parser; the value is taken from arg with its case kept.
bool ParseSwitch(const std::string &arg, CommandLineValues &v) {
    const std::string low = Lower(arg);
    if (low == "/openmem") {
        v.memoryOpen = true;
        return true;
    }
    for (const ValueSwitch &s : kValueSwitches) {
        if (!StartsWith(low, s.name)) continue;
        std::string value = arg.substr(std::char_traits<char>::length(s.name));
        v.*s.field = s.unquote ? Unquote(value) : value;
        return true;
    }
    if (StartsWith(low, "/page:")) {
        v.startPage = ParsePage(arg.substr(6));
        return true;
    }
    if (low == "/p" || low == "/pt") {
        v.print = true;
        v.printTo = low == "/pt";
        return true;
    }
    return false;
}

}  // namespace

void ParseArguments(const std::vector<std::string> &args, CommandLineValues &v) {
    if (args.size() >= kBatchArgumentCount) {
        const std::string mode = Lower(args[2]);
        if (mode == "annot_export" || mode == "annot_del") {
            v.batchMode = mode == "annot_export" ? kBatchAnnotExport : kBatchAnnotDelete;
            v.target = args[3];
        }
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (!arg.empty() && arg[0] == '/' && ParseSwitch(arg, v)) continue;
        if (v.batchMode != kBatchNone && (i == 2 || i == 3)) continue;
        if (v.documentPath.empty())
            v.documentPath = arg;
        else if (v.printTo && v.printerName.empty())
            v.printerName = arg;
    }
}

CommandLineValues &CommandLine() {
    static CommandLineValues values;
    return values;
}

namespace {
std::vector<std::string> &Arguments() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

void SetProgramArguments(std::vector<std::string> args) { Arguments() = std::move(args); }
const std::vector<std::string> &ProgramArguments() { return Arguments(); }

void ClearFirstOpenValues() {
    CommandLineValues &v = CommandLine();
    v.memoryOpen = false;
    v.title.clear();
    v.displayPath.clear();
}

}  // namespace tavro

int ParseCommandLine() {
    tavro::ParseArguments(tavro::ProgramArguments(), tavro::CommandLine());
    return 1;
}

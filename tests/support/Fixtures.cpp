#include "support/Fixtures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/TestNeeds.h"

namespace tavro::test {

std::string SourcePath(const char *rel) {
    std::string path = TAVRO_SOURCE_DIR;
    if (rel && *rel) {
        path += '/';
        path += rel;
    }
    return path;
}

bool HaveTool(const char *name) {
    if (!name || !*name) return false;
    std::string n = name;
    if (n.find('/') != std::string::npos) return access(name, X_OK) == 0;
    const char *env = std::getenv("PATH");
    std::string path = env ? env : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty PATH element means the current folder.
        std::string candidate = end > start ? path.substr(start, end - start) : std::string(1, '.');
        candidate += '/';
        candidate += n;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string ShellQuote(std::string_view arg) {
    // Inside single quotes the shell takes every byte literally; a quote
    // itself is closed, escaped and reopened.
    std::string q = "'";
    for (char c : arg) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

std::string CommandLine(std::initializer_list<std::string_view> args) {
    std::string line;
    for (std::string_view a : args) {
        if (!line.empty()) line += ' ';
        line += ShellQuote(a);
    }
    return line;
}

int RunTool(const std::string &cmdline, std::string *out) {
    NoteToolsRun(cmdline);
    if (out) out->clear();
    std::fflush(nullptr);
    FILE *p = popen(cmdline.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        if (out) out->append(buf, n);
    }
    int status = pclose(p);
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string QpdfProblems(const std::string &path) {
    std::string out;
    const int status = RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out);
    return status == 0 && out.find("WARNING") == std::string::npos ? "" : out;
}

int MutoolPageCount(const std::string &path, const std::string &password) {
    std::string out;
    const std::string pw = password.empty() ? "" : "-p " + ShellQuote(password) + " ";
    if (RunTool("mutool info " + pw + ShellQuote(path) + " 2>/dev/null", &out) != 0) return -1;
    const size_t at = out.find("Pages: ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
}

std::string QpdfEncrypted(const std::string &folder, const std::string &plain,
                          std::initializer_list<std::string_view> options) {
    const std::string in = folder + "/plain-for-qpdf.pdf", out = folder + "/encrypted-by-qpdf.pdf";
    if (FILE *f = fopen(in.c_str(), "wb")) {
        fwrite(plain.data(), 1, plain.size(), f);
        fclose(f);
    }
    std::string cmd = CommandLine({"qpdf", in, out, "--allow-weak-crypto", "--encrypt", "", "owner"});
    for (std::string_view o : options) cmd += " " + ShellQuote(o);
    cmd += " --";
    std::string log, bytes;
    if (RunTool(cmd + " 2>&1", &log) != 0) return "";
    if (FILE *f = fopen(out.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

}  // namespace tavro::test

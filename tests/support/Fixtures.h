#pragma once

// Where tests find the source tree and the outside reference tools.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavro::test {

// A path inside the source tree: SourcePath("tests/data/x.pdf").
std::string SourcePath(const char *rel);

// True if an executable of that name is on PATH (or the path names one).
// A test that needs a tool says so with REQUIRE_TOOL (support/Require.h).
bool HaveTool(const char *name);

// One argument quoted for /bin/sh, so file names and strings pass unchanged.
std::string ShellQuote(std::string_view arg);
// The arguments quoted and joined with spaces.
std::string CommandLine(std::initializer_list<std::string_view> args);

// Runs a shell command line and collects its standard output (append
// " 2>&1" to collect errors too); the reference tools it names are noted
// for the running test (support/TestNeeds.h). Returns the exit status, 128 + the signal
// if it was killed, or -1 if it could not be started.
int RunTool(const std::string &cmdline, std::string *out);

// What `qpdf --check` says of a file when it fails or warns; empty when the
// file is clean.
std::string QpdfProblems(const std::string &path);

// The page count `mutool info` gives (with the password when not empty);
// -1 when mutool cannot open the file.
int MutoolPageCount(const std::string &path, const std::string &password = "");

// The bytes of plain encrypted by qpdf with an empty user password, owner
// password "owner" and the options ("128", "--extract=n", ...), written
// through files in folder; empty when qpdf failed.
std::string QpdfEncrypted(const std::string &folder, const std::string &plain,
                          std::initializer_list<std::string_view> options);

}  // namespace tavro::test

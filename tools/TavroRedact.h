#pragma once
// tavro-book's redaction options, headless through the redaction pane's own
// classes: "FILE --redact-find TEXT|--redact-pattern N [--regex] [--case]
// [--mark all] [--apply-redactions [--remove ROWS]] [--save OUT.pdf]"
// searches (a word or phrase, a regular expression with --regex, or
// predefined pattern N 0..3), prints the result rows, marks every match,
// scans the hidden data and prints its tree, applies the marks with the
// rows named in ROWS (numbers as printed, comma-separated, or "all")
// checked, and saves as the program does.
namespace tavro {

// The tool's exit code, or -1 when the arguments are none of these.
int RunRedactTool(int argc, char **argv);

}  // namespace tavro

#pragma once
// tavro-form's XFDF transfers:
//   tavro-form PDF --export-xfdf OUT.xfdf [--annots] [--fields]
//   tavro-form PDF -o OUT.pdf --import-xfdf IN.xfdf
// An export without --annots or --fields writes both.

namespace tavro {

// The tool's exit code, -1 when the arguments are not an XFDF transfer.
int RunFormXfdfTool(int argc, char **argv);

}  // namespace tavro

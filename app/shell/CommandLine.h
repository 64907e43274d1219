#pragma once
// The program's command line: the document to open, the standard print
// switches, the batch mode with its target and the program's own switches.
// Start-up parses it once; the document class, the main frame and shut-down
// read the values afterwards.
#include <string>
#include <vector>

namespace tavro {

enum BatchMode { kBatchNone = 0, kBatchAnnotExport = 1, kBatchAnnotDelete = 2 };

struct CommandLineValues {
    // The first argument that is not a switch (an absolute path starts with
    // the switch character, so it counts as a path unless it is a switch).
    std::string documentPath;
    // "/p" and "/pt" of the standard parser: print the document (to a named
    // printer for "/pt", which takes the printer from the next argument).
    bool print = false;
    bool printTo = false;
    std::string printerName;

    int batchMode = kBatchNone;
    std::string target;         // batch target file
    std::string convertSource;  // "/convert_pdf:"
    std::string mergeFile;      // "/mergefile:"
    bool memoryOpen = false;    // "/openmem"
    std::string displayPath;    // "/fake_pdf:"
    std::string title;          // "/title:"
    int startPage = 0;          // "/page:N", 0 when absent
};

// Fills values from an argument vector (argument 0 is the program).
void ParseArguments(const std::vector<std::string> &args, CommandLineValues &values);

// The process-wide values and the argument vector start-up hands over.
CommandLineValues &CommandLine();
void SetProgramArguments(std::vector<std::string> args);
const std::vector<std::string> &ProgramArguments();

// Clears the values that apply to the first successful open only.
void ClearFirstOpenValues();

}  // namespace tavro

// Reads the program's arguments into the process-wide values. Returns 1.
int ParseCommandLine();

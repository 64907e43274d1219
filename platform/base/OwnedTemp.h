#pragma once
// Temporary files written beside a file (the new copy of a save, the part
// of a download) are named after the file, their kind and the id of the
// process writing them: "<name>.<kind>-<pid>-<random>", or
// ".<kind>-<pid>-<random>" where the name leaves no room. A later save or
// start removes those whose process is gone, and never one that another
// running process is still writing.
#include <string>

namespace plat {

// The kinds of temporary file.
constexpr char kSaveTempKind[] = "tavro-save";
constexpr char kPartTempKind[] = "tavro-part";

// "<target>.<kind>-<pid>-": the name before its random letters.
std::string OwnedTempPrefix(const std::string &target, const char *kind);
// The same in the target's folder without the target's name.
std::string ShortOwnedTempPrefix(const std::string &target, const char *kind);

// Removes the temporary files of that kind beside target (of either
// form) whose process is gone; the count removed.
int SweepOrphanedTemps(const std::string &target, const char *kind);

}  // namespace plat

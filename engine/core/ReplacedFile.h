#pragma once
// Every save of the engine goes through the platform's atomic replacement
// (base/ReplacedFile.h: a new file beside the target, synced, renamed over
// it only when everything was written); this face of it leaves a failed
// step's code in LastSystemErrorCode, as the engine's other file calls do.
#include <cstdio>
#include <string>

#include "base/ReplacedFile.h"

namespace tavro {

class ReplacedFile {
public:
    // The stream to write to, or null (LastSystemErrorCode set).
    FILE *Open(const char *path);
    // Flushes, syncs and renames into place; false (the target as it was,
    // LastSystemErrorCode set) when any step failed.
    bool Commit();
    void Discard() { file_.Discard(); }
    FILE *file() const { return file_.file(); }
    const std::string &targetPath() const { return file_.targetPath(); }

private:
    plat::ReplacedFile file_;
};

}  // namespace tavro

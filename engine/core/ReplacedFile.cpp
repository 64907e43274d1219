#include "core/ReplacedFile.h"

#include "core/EngineFiles.h"

namespace tavro {

FILE *ReplacedFile::Open(const char *path) {
    FILE *f = file_.Open(path);
    if (!f) SetLastSystemErrorCode(file_.lastError());
    return f;
}

bool ReplacedFile::Commit() {
    const bool ok = file_.Commit();
    if (!ok) SetLastSystemErrorCode(file_.lastError());
    return ok;
}

}  // namespace tavro

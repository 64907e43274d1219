#pragma once
// What the tools print when a save fails: what failed, the path, the
// system's reason (a full disk, a file that may not be written) when it
// gave one, else the engine's last message, and what became of the file.
#include <cstring>
#include <string>

#include "core/EngineFiles.h"

namespace tavro {

inline std::string SaveFailureText(const std::string &what, const std::string &path, bool existed,
                                   const std::string &engineMessage) {
    const int code = LastSystemErrorCode.load();
    const std::string reason = code ? std::strerror(code) : engineMessage;
    return what + ": " + path + (reason.empty() ? "" : " (" + reason + ")") + "; " +
           (existed ? "the file there is unchanged" : "no file was written");
}

}  // namespace tavro

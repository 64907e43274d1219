#pragma once
// Opening the engine's resource files (CMaps, ToUnicode maps) by names that
// come from documents.
#include <cstdio>

class DynString;

namespace tavro {

// A name that may be joined to a resource folder: not empty, no "/" or "\",
// no "..", no leading "." and no control characters (NUL included), so the
// joined path names an entry of that folder and nothing else.
bool IsSafeResourceName(const char *name, int length);
bool IsSafeResourceName(const DynString *name);

// Opens folder "/" name for reading when the name is safe and the entry is
// a regular file; a FIFO or device is never opened in a blocking way.
FILE *OpenResourceFile(const char *folder, const DynString *name, const char *mode);

// Opens a path for reading only when it is a regular file (no blocking
// open of a FIFO or device).
FILE *OpenRegularFileForReading(const char *path, const char *mode);

}  // namespace tavro

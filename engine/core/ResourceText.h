#pragma once
// Localised texts that the engine shows (security handler names and errors),
// as PDF text strings in UTF-16BE with the FE FF mark. The application may
// install its own lookup; without one they come from the built-in tables.
#include "core/DynString.h"

// An empty text (just the mark is not added) when the resource is missing.
DynString *LoadResourceGString(int id);
// The resource's text as a printf format with the arguments.
DynString *FormatResourceGString(int id, ...);

namespace tavro {
// Returns the UTF-8 text of a string resource, or null when it is missing.
typedef const char *(*ResourceTextHook)(int id);
void SetResourceTextHook(ResourceTextHook hook);
// The UTF-8 text of a resource through the hook or the built-in tables.
const char *ResourceTextUtf8(int id);
// UTF-8 text as UTF-16BE with the FE FF mark.
DynString *Utf8ToMarkedUtf16BE(const char *utf8);
}  // namespace tavro

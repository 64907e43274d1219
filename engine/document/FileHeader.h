#pragma once
// The header of a PDF or FDF file: a tag ("%PDF-", "%FDF-") within the
// first 1024 bytes, then the version.
#include <string>

class BaseStream;

namespace tavro {

struct FileHeader {
    bool found = false;
    bool digitFirst = false;  // the byte after the tag is a digit
    std::string token;        // the version text, "" when none follows
    double version = 0;       // its leading number, 0 when none
};

// Reads the first 1024 bytes of stream (bytes past the end count as 0xFF);
// when the tag is found, the stream's start moves to it so that offsets
// count from the header.
FileHeader ReadFileHeader(BaseStream *stream, const char *tag);

}  // namespace tavro

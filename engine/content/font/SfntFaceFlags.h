#pragma once
// PDF font flags of a face (fixed pitch, serif, symbolic, script, italic,
// bold) from what FreeType reads of it, and the same flags read straight
// from an installed TrueType or OpenType file's OS/2 and post tables: a few
// small reads where opening the face in FreeType parses all of a large
// collection's glyph tables.
#include <optional>
#include <string>

struct FT_FaceRec_;

namespace tavro {

// The flags of an open face: FreeType's style bits and fixed width, the
// OS/2 table's family class and PANOSE.
int FaceFlagsOf(FT_FaceRec_ *face);

// FaceFlagsOf for face faceIndex of the file at path, from its tables; none
// when the file is not a plain TrueType or CFF OpenType face (or collection)
// with outlines and complete OS/2 and post tables, which FreeType is then
// asked about instead.
std::optional<int> SfntTableFaceFlags(const std::string &path, int faceIndex);

}  // namespace tavro

#pragma once
// Encoder chains into cached block streams and output buffers writing into
// them: the pieces of the editor's streams that need no editor.
#include "writer/Encoders.h"

class CachedBlockStream;
class XBuffer;

// A chain into stream, begun: the stream's writer alone or, with flate, a
// Flate encoder in front of it (the stream's dictionary then gets
// /Filter /FlateDecode).
CEncoder *OpenStreamEncoder(CachedBlockStream *stream, bool flate);
// Ends and deletes the chain and deletes its stream. Gives 1.
int AbortStreamEncoder(CEncoder *chain);
// A new buffer in callback mode appending to stream; rewinding it empties
// the stream.
XBuffer *NewStreamOutputBuffer(CachedBlockStream *stream);

namespace tavro {
// The stream at the end of a chain made by OpenStreamEncoder.
CachedBlockStream *ChainStream(CEncoder *chain);
}  // namespace tavro

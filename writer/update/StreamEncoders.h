#pragma once
// Encoder chains into cached block streams and output buffers writing into
// them: the pieces of the editor's streams that need no editor.
#include <memory>

#include "writer/Encoders.h"

class CachedBlockStream;
class XBuffer;

// Ends and deletes the chain with its stream. Gives 1.
int AbortStreamEncoder(std::unique_ptr<CEncoder> chain);
// A new buffer in callback mode appending to stream; rewinding it empties
// the stream.
std::unique_ptr<XBuffer> NewStreamOutputBuffer(CachedBlockStream *stream);

#pragma once
// Placeholder of the stream interface: the full class hierarchy replaces it.
class Stream {
public:
    virtual ~Stream() {}
    // A new stream of the same class over the same data, at the start.
    virtual Stream *duplicate() = 0;
};

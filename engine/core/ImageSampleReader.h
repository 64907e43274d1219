#pragma once
// Reads an image stream line by line and unpacks its samples to one byte
// each (16-bit samples give their high byte).
#include <cstdint>

class Stream;

class ImageSampleReader {
public:
    // The stream is not owned; the caller rewinds and closes it.
    ImageSampleReader(Stream *source, int width, int components, int bits);
    ~ImageSampleReader();
    ImageSampleReader(const ImageSampleReader &) = delete;
    ImageSampleReader &operator=(const ImageSampleReader &) = delete;

    // The next unpacked line, or null when the stream ends inside it (or
    // the sizes are beyond what the engine will allocate).
    unsigned char *readLine();
    // The next line as the stream holds it (samples packed), or null.
    const unsigned char *readPackedLine();
    int getBits() const { return bits; }
    // Copies the components of the next pixel to out.
    bool nextPixel(unsigned char *out);

private:
    Stream *str;
    int width;
    int components;
    int bits;
    int values = 0;  // per line
    int lineSize = 0;
    unsigned char *packed = nullptr;
    unsigned char *unpacked = nullptr;
    int index = 0;
};

/* A stand-in for the outside audio-capture library: its "recorder" takes
   the WAVE file named by TAVRO_AUDIO_WAVE and hands its samples to the
   write callback in blocks. TAVRO_AUDIO_MODE changes what it does:
   "cancel" records nothing, "fail" writes a block and then fails,
   "bits12" reports 12-bit samples, "silent" writes no samples. What it
   was called with goes to the file named by TAVRO_AUDIO_RECORD. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#pragma pack(push, 1)
typedef struct {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
} WaveFormat;
#pragma pack(pop)

typedef int (*WriteCallback)(void *context, int32_t stream, uint8_t *data, int32_t length, int32_t bits);

static const char *Mode(void) {
    const char *mode = getenv("TAVRO_AUDIO_MODE");
    return mode ? mode : "";
}

static uint32_t Le(const unsigned char *p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

intptr_t TAVROAUDIOCAPTURE_ShowRecorder(uintptr_t window, const char *folder) {
    const char *record = getenv("TAVRO_AUDIO_RECORD");
    if (record) {
        FILE *f = fopen(record, "w");
        if (f) {
            fprintf(f, "%lu\n%s\n", (unsigned long)window, folder ? folder : "(null)");
            fclose(f);
        }
    }
    if (strcmp(Mode(), "cancel") == 0) return 0;
    const char *path = getenv("TAVRO_AUDIO_WAVE");
    FILE *wave = path ? fopen(path, "rb") : NULL;
    return (intptr_t)wave;
}

void TAVROAUDIOCAPTURE_Destroy(intptr_t recording) {
    if (recording) fclose((FILE *)recording);
}

int32_t TAVROAUDIOCAPTURE_DecodeAudioStream(intptr_t recording, WaveFormat *format, WriteCallback write,
                                            void *context, int32_t stream) {
    FILE *f = (FILE *)recording;
    unsigned char head[12], chunk[8];
    if (!f || fread(head, 1, 12, f) != 12 || memcmp(head, "RIFF", 4) || memcmp(head + 8, "WAVE", 4)) return -1;
    memset(format, 0, sizeof *format);
    while (fread(chunk, 1, 8, f) == 8) {
        const uint32_t size = Le(chunk + 4, 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || fread(fmt, 1, 16, f) != 16) return -1;
            format->formatTag = (uint16_t)Le(fmt, 2);
            format->channels = (uint16_t)Le(fmt + 2, 2);
            format->samplesPerSec = Le(fmt + 4, 4);
            format->avgBytesPerSec = Le(fmt + 8, 4);
            format->blockAlign = (uint16_t)Le(fmt + 12, 2);
            format->bitsPerSample = (uint16_t)Le(fmt + 14, 2);
            if (strcmp(Mode(), "bits12") == 0) format->bitsPerSample = 12;
            fseek(f, (long)(size - 16 + (size & 1)), SEEK_CUR);
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (strcmp(Mode(), "silent") == 0) return 0;
            unsigned char block[4096];
            uint32_t left = size;
            while (left > 0) {
                const size_t n = fread(block, 1, left < sizeof block ? left : sizeof block, f);
                if (n == 0) break;
                if (write(context, stream, block, (int32_t)n, format->bitsPerSample) <= 0 && format->bitsPerSample != 12)
                    return -1;
                if (strcmp(Mode(), "fail") == 0) return -1;
                left -= (uint32_t)n;
            }
            return 0;
        } else {
            fseek(f, (long)(size + (size & 1)), SEEK_CUR);
        }
    }
    return -1;
}

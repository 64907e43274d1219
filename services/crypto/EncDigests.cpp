// MD5 and SHA-1 over caller-owned context records: the compression
// functions are Crypto++'s; the buffering and padding follow the records.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/sha.h>

#include <cstring>

#include "crypto/CryptoUtil.h"

namespace {

constexpr int kBlockSize = 64;
constexpr int kLengthOffset = 56;  // where the bit length goes in the last block

struct Md5Traits {
    static constexpr int kWords = 4;
    static void load(uint32_t *words, const uint8_t *block) {
        for (int i = 0; i < 16; ++i)
            words[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
                       uint32_t(block[4 * i + 3]) << 24;
    }
    static void compress(uint32_t *state, const uint8_t *block) {
        uint32_t words[16];
        load(words, block);
        CryptoPP::Weak::MD5::Transform(state, words);
    }
    static void storeLength(uint8_t *at, uint64_t bits) {
        for (int i = 0; i < 8; ++i) at[i] = uint8_t(bits >> (8 * i));
    }
    static void storeWord(uint8_t *at, uint32_t w) {
        for (int i = 0; i < 4; ++i) at[i] = uint8_t(w >> (8 * i));
    }
};

struct Sha1Traits {
    static constexpr int kWords = 5;
    static void compress(uint32_t *state, const uint8_t *block) {
        uint32_t words[16];
        for (int i = 0; i < 16; ++i)
            words[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
                       uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
        CryptoPP::SHA1::Transform(state, words);
    }
    static void storeLength(uint8_t *at, uint64_t bits) {
        for (int i = 0; i < 8; ++i) at[i] = uint8_t(bits >> (56 - 8 * i));
    }
    static void storeWord(uint8_t *at, uint32_t w) {
        for (int i = 0; i < 4; ++i) at[i] = uint8_t(w >> (24 - 8 * i));
    }
};

template <class Traits, class Context>
void compressBuffer(Context *ctx) {
    Traits::compress(ctx->state, ctx->buffer);
    ++ctx->blocks;
    ctx->fill = 0;
}

// A full buffer is kept until more data or the final call comes, so an
// update that ends on a block boundary leaves it full.
template <class Traits, class Context>
void update(Context *ctx, const uint8_t *data, int32_t count) {
    if (ctx->fill >= kBlockSize) compressBuffer<Traits>(ctx);
    if (!data || count <= 0) return;
    while (count > 0) {
        if (ctx->fill == kBlockSize) compressBuffer<Traits>(ctx);
        // Whole blocks straight from the caller's data, keeping the last one.
        while (ctx->fill == 0 && count > kBlockSize) {
            Traits::compress(ctx->state, data);
            ++ctx->blocks;
            data += kBlockSize;
            count -= kBlockSize;
        }
        const int32_t take = count < kBlockSize - ctx->fill ? count : kBlockSize - ctx->fill;
        std::memcpy(ctx->buffer + ctx->fill, data, size_t(take));
        ctx->fill += take;
        data += take;
        count -= take;
    }
}

template <class Traits, class Context>
void finish(uint8_t *digest, Context *ctx) {
    if (ctx->fill >= kBlockSize) compressBuffer<Traits>(ctx);
    const uint64_t bits = (uint64_t(ctx->blocks) * kBlockSize + uint64_t(ctx->fill)) * 8;
    int fill = ctx->fill;
    ctx->buffer[fill++] = 0x80;
    if (fill > kLengthOffset) {
        std::memset(ctx->buffer + fill, 0, size_t(kBlockSize - fill));
        Traits::compress(ctx->state, ctx->buffer);
        fill = 0;
    }
    std::memset(ctx->buffer + fill, 0, size_t(kLengthOffset - fill));
    Traits::storeLength(ctx->buffer + kLengthOffset, bits);
    Traits::compress(ctx->state, ctx->buffer);
    ctx->fill = 0;
    for (int i = 0; i < Traits::kWords; ++i) Traits::storeWord(digest + 4 * i, ctx->state[i]);
}

}  // namespace

void EncMd5Transform(EncMd5Context *ctx, const uint8_t *block) { Md5Traits::compress(ctx->state, block); }
void EncMd5Update(EncMd5Context *ctx, const uint8_t *data, int32_t count) { update<Md5Traits>(ctx, data, count); }
void EncMd5Final(uint8_t *digest, EncMd5Context *ctx) { finish<Md5Traits>(digest, ctx); }

void EncSha1Transform(EncSha1Context *ctx, const uint8_t *block) { Sha1Traits::compress(ctx->state, block); }
void EncSha1Update(EncSha1Context *ctx, const uint8_t *data, int32_t count) { update<Sha1Traits>(ctx, data, count); }
void EncSha1Final(uint8_t *digest, EncSha1Context *ctx) { finish<Sha1Traits>(digest, ctx); }

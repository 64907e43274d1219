#include "crypto/CryptoUtil.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/arc4.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Crypto++ keeps the RC4 state inside the cipher object; this moves it in
// and out of the callers' records. Crypto++ stores x already advanced by one.
class Rc4Engine : public CryptoPP::Weak::ARC4 {
public:
    void load(const uint8_t *perm, uint8_t x, uint8_t y) {
        std::memcpy(m_state.data(), perm, 256);
        m_x = uint8_t(x + 1);
        m_y = y;
    }
    void store(uint8_t *perm, uint8_t &x, uint8_t &y) const {
        std::memcpy(perm, m_state.data(), 256);
        x = uint8_t(m_x - 1);
        y = m_y;
    }
};

}  // namespace

namespace tavro {

void Rc4Schedule(const uint8_t *key, int32_t keyLength, uint8_t perm[256]) {
    if (!key || keyLength <= 0) {
        for (int i = 0; i < 256; ++i) perm[i] = uint8_t(i);
        return;
    }
    Rc4Engine engine;
    engine.SetKey(key, keyLength > 256 ? 256 : size_t(keyLength));
    uint8_t x, y;
    engine.store(perm, x, y);
}

void Rc4Process(uint8_t perm[256], uint8_t &x, uint8_t &y, uint8_t *out, const uint8_t *in, size_t count) {
    if (count == 0) return;
    Rc4Engine engine;
    engine.load(perm, x, y);
    engine.ProcessData(out, in, count);
    engine.store(perm, x, y);
}

}  // namespace tavro

void EncRc4SetKey(EncRc4State *state, const uint8_t *key, int32_t keyLength) {
    tavro::Rc4Schedule(key, keyLength, state->s);
    state->x = 0;
    state->y = 0;
}

void EncRc4Crypt(EncRc4State *state, uint8_t *out, const uint8_t *in, int32_t count) {
    if (count <= 0) return;
    uint8_t x = uint8_t(state->x), y = uint8_t(state->y);
    tavro::Rc4Process(state->s, x, y, out, in, size_t(count));
    state->x = x;
    state->y = y;
}

// Only the kernel's random source: an identifier made from the clock would be
// predictable, so a source that fails for good stops the process instead.
int EncRandomId(uint8_t *out) {
    size_t done = 0;
    while (done < 16) {
        ssize_t got = getrandom(out + done, 16 - done, 0);
        if (got > 0) {
            done += size_t(got);
        } else if (got < 0 && errno != EINTR) {
            std::fprintf(stderr, "System random source unavailable: %s\n", std::strerror(errno));
            std::abort();
        }
    }
    return 0;
}

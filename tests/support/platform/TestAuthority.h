#pragma once
// The loopback HTTPS server's test authority trusted by the network layer
// for a test's life, the settings before it put back after.
#include "inet/InetExchange.h"
#include "support/LoopbackHttpServer.h"

namespace tavro::test {

class TrustedTestAuthority {
public:
    explicit TrustedTestAuthority(const LoopbackHttpServer &server) : saved_(plat::GetInetSettings()) {
        plat::InetSettings trusted = saved_;
        trusted.caFile = server.caFile();
        plat::SetInetSettings(trusted);
    }
    ~TrustedTestAuthority() { plat::SetInetSettings(saved_); }
    TrustedTestAuthority(const TrustedTestAuthority &) = delete;
    TrustedTestAuthority &operator=(const TrustedTestAuthority &) = delete;

private:
    plat::InetSettings saved_;
};

}  // namespace tavro::test

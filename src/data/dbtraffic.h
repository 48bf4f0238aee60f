#pragma once
// What the process asked of its database servers, for benchmarks: each time a connection
// waited for a server's answer (a round trip) and each statement it sent. Counted by every
// server connection; nothing on SQLite.
#include <atomic>

namespace plat {

struct ServerTraffic {
    std::atomic<long long> roundTrips{0};
    std::atomic<long long> statements{0};
};

inline ServerTraffic& serverTraffic()
{
    static ServerTraffic t;
    return t;
}

} // namespace plat

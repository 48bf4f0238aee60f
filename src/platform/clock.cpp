/*
 * Sends requests for the time and for pauses to the system clock unless a fixed clock is
 * installed.
 */
#include "clock.h"

#include <QThread>

namespace plat {

namespace {
class SystemClock : public ClockService {
public:
    QDateTime now() override { return QDateTime::currentDateTime(); }
    void sleep(int ms) override { if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms)); }
};
SystemClock g_sys;
ClockService* g_svc = nullptr;
} // namespace

ClockService& clock() { return g_svc ? *g_svc : g_sys; }

// Fixed clocks nest, so they must be destroyed in reverse order of construction.
FixedClock::FixedClock(QDateTime m) : moment(std::move(m)), m_previous(g_svc) { g_svc = this; }
FixedClock::~FixedClock() { g_svc = m_previous; }

} // namespace plat

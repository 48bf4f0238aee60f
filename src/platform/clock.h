#pragma once
// Today's date, the time of day and pauses; tests fix the moment and skip the pauses.
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace plat {

class ClockService {
public:
    virtual ~ClockService() = default;
    virtual QDateTime now() = 0;
    virtual void sleep(int ms) = 0;
};

ClockService& clock();

inline QDate today() { return clock().now().date(); }
inline void pause(int ms) { clock().sleep(ms); }

// A fixed clock for tests: now() is the set moment; sleep() advances it without waiting.
class FixedClock : public ClockService {
public:
    explicit FixedClock(QDateTime moment);
    ~FixedClock() override;
    QDateTime now() override { return moment; }
    void sleep(int ms) override { slept += ms; moment = moment.addMSecs(ms); }
    QDateTime moment;
    long long slept = 0;
private:
    ClockService* m_previous;
};

} // namespace plat

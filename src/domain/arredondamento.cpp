#include "domain/arredondamento.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const double kFatores[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The same rule in long double, for scaled values beyond the fixed-point range: fix the
// magnitude to four decimals (ties to even), then half-up on the first decimal.
long double roundFixedLong(long double scaled)
{
    const long double mag = std::fabs(scaled);
    const long double fixed = std::nearbyint(mag * 10000.0L) / 10000.0L;
    long double w = std::floor(fixed);
    if (fixed - w >= 0.5L) w += 1;
    return scaled < 0 ? -w : w;
}

} // namespace

double Arredonda(double valor, int decimais)
{
    const double f = (decimais >= 0 && decimais <= 6) ? kFatores[decimais] : 1.0;
    if (std::isnan(valor) || std::isinf(valor)) return valor;

    const long double s = static_cast<long double>(f) * valor;
    const long double units = s * 10000.0L;
    // The four-decimal fixed-point intermediate of the calculations; outside its
    // range the same rule runs in long double.
    constexpr long double kMax = static_cast<long double>(std::numeric_limits<int64_t>::max());
    if (std::fabs(units) >= kMax) {
        const long double w = roundFixedLong(s);
        return w == 0 ? 0.0 : static_cast<double>(w / f);
    }
    // Conversion to the fixed-point type: nearest ten-thousandth, ties to even.
    const int64_t fixed = static_cast<int64_t>(std::nearbyint(units));
    const bool neg = fixed < 0;
    const int64_t mag = neg ? -fixed : fixed;
    int64_t w = mag / 10000;
    const int64_t frac = mag % 10000;
    if (frac >= 5000) ++w;
    if (w == 0) return 0.0;
    const double res = static_cast<double>(w) / f;
    return neg ? -res : res;
}

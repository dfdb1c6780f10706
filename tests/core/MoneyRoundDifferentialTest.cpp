// The fast money rounding against the text-based reference: the same amount (bit for bit,
// sign of zero included) or the same error text for every value of a seeded sweep, in every
// mode and unit. Guards that no amount rounds differently; it does not measure speed.
#include "MoneyRoundReference.h"

#include "core/Exception.h"
#include "core/MoneyRound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const char *const kModes[] = {"四舍五入", "舍零", "舍入", "四舍五入到5角", "默认"};
const char *const kUnits[] = {"元", "角", "分", "小数3位", "小数4位", "四舍五入到5角", ""};

struct Outcome
{
    bool raised = false;
    double value = 0;
    std::string error;
};

template <class Fn>
Outcome Of(Fn fn)
{
    Outcome out;
    try {
        out.value = fn();
    } catch (const core::EConvertError &e) {
        out.raised = true;
        out.error = e.Text();
    }
    return out;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

//! The amounts of the sweep: the landed edges, values a hair under and over every half and
//! whole unit of each unit, the 32-bit limits, and seeded random amounts of cents, of
//! price-times-weight products and of arbitrary doubles, each also negated.
std::vector<double> SweepAmounts()
{
    std::vector<double> base = {0.0,        2.675,         1.005,        0.29,        199.9996,
                                8.3584,     12.80 * 0.653, 0.1 + 0.2,    1.115,       0.125,
                                12.0005,    0.0099996,     21474836.46,  21474836.47, 21474836.48,
                                214748364.7, 2147483.647,  214748.3647,  2147483647.0, 2147483648.0,
                                3e7,        3e9,           1e300,        1e-300,      0.5,
                                0.25,       0.75,          0.05,         0.005,       0.0005,
                                0.00005};
    const double steps[] = {1, 0.1, 0.01, 0.001, 0.0001, 0.5};
    std::mt19937_64 rng(20261215);
    std::uniform_int_distribution<int> cents(0, 2000000);
    for (double step : steps)
        for (int i = 0; i < 400; ++i) {
            const double whole = cents(rng) / 100.0;
            const double units = std::floor(whole / step) * step;
            for (double at : {units, units + step / 2})
                for (double eps : {0.0, 1e-12, 1e-9, 1e-6, 4e-5, 5e-5, 6e-5, 4e-4, 5e-4, 6e-4})
                    for (double sign : {1.0, -1.0})
                        base.push_back(at + sign * eps);
        }
    std::uniform_real_distribution<double> price(0, 500);
    std::uniform_real_distribution<double> weight(0, 20);
    std::uniform_real_distribution<double> wide(0, 3e7);
    for (int i = 0; i < 20000; ++i) {
        base.push_back(cents(rng) / 100.0);
        base.push_back(std::round(price(rng) * 100) / 100 * (std::round(weight(rng) * 1000) / 1000));
        base.push_back(wide(rng));
        base.push_back(price(rng));
    }
    std::vector<double> all;
    all.reserve(base.size() * 2 + 3);
    for (double x : base) {
        all.push_back(x);
        all.push_back(-x);
    }
    all.push_back(std::numeric_limits<double>::quiet_NaN());
    all.push_back(std::numeric_limits<double>::infinity());
    all.push_back(-std::numeric_limits<double>::infinity());
    return all;
}

TEST(MoneyRoundDifferentialTest, FastRoundingAgreesWithTheTextRoundingEverywhere)
{
    const std::vector<double> amounts = SweepAmounts();
    int compared = 0;
    for (const char *mode : kModes)
        for (const char *unit : kUnits)
            for (double x : amounts) {
                const Outcome fast = Of([&] { return core::RoundMoney(mode, unit, x); });
                const Outcome text = Of([&] { return testref::TextRoundMoney(mode, unit, x); });
                ++compared;
                ASSERT_EQ(fast.raised, text.raised) << mode << " " << unit << " " << x;
                if (fast.raised)
                    ASSERT_EQ(fast.error, text.error) << mode << " " << unit << " " << x;
                else
                    ASSERT_TRUE(SameBits(fast.value, text.value))
                        << mode << " " << unit << " " << x << ": " << fast.value << " against "
                        << text.value;
            }
    EXPECT_GT(compared, 1000000);
}

TEST(MoneyRoundDifferentialTest, FastWholeYuanAgreesWithTheTextRoundingEverywhere)
{
    const std::vector<double> amounts = SweepAmounts();
    for (const char *mode : {"HALF_UP", "CEILING", "FLOOR", "UP"})
        for (double x : amounts) {
            const Outcome fast = Of([&] { return core::RoundByMode(mode, x); });
            const Outcome text = Of([&] { return testref::TextRoundByMode(mode, x); });
            ASSERT_EQ(fast.raised, text.raised) << mode << " " << x;
            if (fast.raised)
                ASSERT_EQ(fast.error, text.error) << mode << " " << x;
            else
                ASSERT_TRUE(SameBits(fast.value, text.value)) << mode << " " << x;
        }
}

// Price times weight lands on a rounding tie far more often than a random amount does
// (0.75 x 2.5 = 1.875 to the cent, 0.3 x 0.5 = 0.15 to the jiao): every such product of a
// cent price and a weight in halves, quarters, eighths or grams, negated too, in every mode
// and unit, and the binary neighbours of each, rounds as the text rounding does.
TEST(MoneyRoundDifferentialTest, PriceTimesWeightTiesRoundAsTheTextRoundingDoes)
{
    std::vector<double> amounts;
    const double weights[] = {0.5, 0.25, 0.125, 2.5, 1.5, 0.75, 3.125, 0.005, 1.005, 0.015, 12.345};
    for (int cents = 1; cents <= 20000; cents += 3)
        for (double weight : weights) {
            const double product = cents / 100.0 * weight;
            for (double x : {product, std::nextafter(product, 0.0), std::nextafter(product, 1e9)}) {
                amounts.push_back(x);
                amounts.push_back(-x);
            }
        }
    amounts.push_back(0.75 * 2.5);
    amounts.push_back(-0.0);
    amounts.push_back(9999999.995);
    amounts.push_back(-9999999.995);
    amounts.push_back(10000000.005);
    for (const char *mode : kModes)
        for (const char *unit : kUnits)
            for (double x : amounts) {
                const Outcome fast = Of([&] { return core::RoundMoney(mode, unit, x); });
                const Outcome text = Of([&] { return testref::TextRoundMoney(mode, unit, x); });
                ASSERT_EQ(fast.raised, text.raised) << mode << " " << unit << " " << x;
                ASSERT_EQ(fast.error, text.error) << mode << " " << unit << " " << x;
                ASSERT_TRUE(SameBits(fast.value, text.value))
                    << mode << " " << unit << " " << std::setprecision(17) << x << ": "
                    << fast.value << " against " << text.value;
            }
}

// A line's payment money is its rounded money as it is when nothing is appended, which holds
// only if rounding a rounded amount again gives it back, bit for bit, in every mode and unit.
// It holds for amounts of 0 and above, which is where the line takes it: half up moves a
// negative amount toward zero ("元" rounds -2 to -1), and a negative line rounds magnitudes.
TEST(MoneyRoundDifferentialTest, RoundingARoundedAmountAgainGivesItBack)
{
    for (const char *mode : kModes)
        for (const char *unit : kUnits)
            for (double x : SweepAmounts()) {
                const Outcome once = Of([&] { return core::RoundMoney(mode, unit, x); });
                if (once.raised || !(once.value >= 0))
                    continue;
                const Outcome twice = Of([&] { return core::RoundMoney(mode, unit, once.value); });
                ASSERT_FALSE(twice.raised) << mode << " " << unit << " " << x;
                ASSERT_TRUE(SameBits(twice.value, once.value))
                    << mode << " " << unit << " " << std::setprecision(17) << x << ": " << once.value
                    << " then " << twice.value;
            }
}

// Half up skips the 15-digit normalisation of an amount whose scaled value lies a little off a
// whole unit; the skip must stop short of the fourth decimal's half-steps, where the
// normalisation can tip the rounding. Amounts whose scaled value sits a range of distances
// from such a half-step (inside, at and beyond the band the skip keeps off), with their binary
// neighbours, in every unit, round as the text rounding does.
TEST(MoneyRoundDifferentialTest, HalfUpNearTheFourthDecimalHalfStepsRoundsAsTheTextRoundingDoes)
{
    const double factors[] = {1, 10, 100, 1000, 10000};
    const char *const units[] = {"元", "角", "分", "小数3位", "小数4位"};
    const double offsets[] = {0, 1e-4, 5e-4, 9e-4, 1e-3, 1.5e-3, 1.9e-3, 2e-3, 2.1e-3, 3e-3, 1e-2};
    std::mt19937_64 rng(20261218);
    std::uniform_int_distribution<int> wholes(0, 9999999);
    for (std::size_t u = 0; u < std::size(factors); ++u) {
        const double factor = factors[u];
        for (int i = 0; i < 300; ++i) {
            // Units of the scaled value just below a whole and 0.00005 above it, each off by a
            // fraction of a fourth decimal.
            const double whole = i < 20 ? i : wholes(rng) / factor;
            for (double steps : {-0.5, 0.5, 1.5})
                for (double offset : offsets)
                    for (double sign : {1.0, -1.0}) {
                        const double y = std::floor(whole * factor) + (steps + sign * offset) / 10000;
                        const double x = (y - 0.5) / factor;
                        for (double v : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e9), -x}) {
                            const Outcome fast = Of([&] { return core::RoundMoney("四舍五入", units[u], v); });
                            const Outcome text = Of([&] { return testref::TextRoundMoney("四舍五入", units[u], v); });
                            ASSERT_EQ(fast.raised, text.raised) << units[u] << " " << v;
                            ASSERT_TRUE(SameBits(fast.value, text.value))
                                << units[u] << " " << std::setprecision(17) << v << ": " << fast.value
                                << " against " << text.value;
                        }
                    }
        }
    }
}

} // namespace

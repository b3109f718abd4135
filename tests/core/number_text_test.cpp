/*
 * Checks NumberText::formatDouble and formatInt64, which write into a caller's buffer of
 * kMaxLength chars and return the length. Doubles get the fewest digits that read back to the same
 * bits, and the text matches %.15g output whenever that already reads back. text wraps the
 * formatter, printf15 gives the %.15g text, and readsBack judges a text by parsing it.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

using namespace rowcrate;

namespace
{

std::string text(double value)
{
    char out[NumberText::kMaxLength];
    return std::string(out, size_t(NumberText::formatDouble(value, out)));
}

std::string printf15(double value)
{
    char out[64];
    std::snprintf(out, sizeof out, "%.15g", value);
    return out;
}

bool readsBack(const std::string &written, double value)
{
    double read = 0;
    // The whole text must be consumed and the parsed bits must equal the original, which also
    // tells -0 from 0.
    const auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), read);
    return ec == std::errc() && end == written.data() + written.size() &&
           std::memcmp(&read, &value, sizeof read) == 0;
}

} // namespace

TEST(NumberText, WritesDoublesWithTheDigitsReadingBackNeeds)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
        {9007199254740993.0, "9007199254740992"},
        {-0.0, "-0"},
        {0.0, "0"},
        {1e20, "1e+20"},
        {1e15, "1e+15"},
        {1234567890123456.0, "1234567890123456"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-1234.5, "-1234.5"},
        {1.5e-300, "1.5e-300"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // Non-finite cases are compared only as text, not read back. 9007199254740993 is not a double
    // and is stored as 9007199254740992, which is what the text shows.
    for (const auto &c : cases) {
        EXPECT_EQ(text(c.value), c.text);
        if (std::isfinite(c.value)) {
            EXPECT_TRUE(readsBack(c.text, c.value)) << c.text;
        }
    }
    char out[NumberText::kMaxLength];
    EXPECT_EQ(
        std::string(out, size_t(NumberText::formatInt64(std::numeric_limits<qint64>::min(), out))),
        "-9223372036854775808");
}

// Ordinary values keep the text every writer gave them before; the rest read back exactly.
TEST(NumberText, MatchesFifteenDigitPrintfWheneverThatReadsBack)
{
    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<int> digits(1, 17);
    std::uniform_int_distribution<int> exponent(-30, 30);
    int kept = 0;
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        // Even iterations take raw bit patterns and skip infinities and NaNs. Odd ones take up to
        // 17 decimal digits scaled by 10^-30 to 10^30; for example 3 digits give a mantissa from 0
        // to 999.
        if (i % 2 == 0) {
            quint64 bits = random();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            // Decimal numbers such as data sets hold: a few digits at some scale.
            const int n = digits(random);
            const double mantissa = double(random() % quint64(std::pow(10.0, n)));
            value = mantissa * std::pow(10.0, exponent(random));
        }
        const std::string written = text(value);
        ASSERT_TRUE(readsBack(written, value)) << written;
        const std::string old = printf15(value);
        // Only where %.15g reads back exactly must the two texts match; elsewhere the round trip
        // alone is checked.
        if (readsBack(old, value)) {
            ASSERT_EQ(written, old);
            ++kept;
        }
    }
    EXPECT_GT(kept, 50000); // the comparison above really ran
}

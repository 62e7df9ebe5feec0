/*
 * Checks the conversions between numbers and their text, and the rounding to 32-bit integers.
 * singleToText is tested against fixed texts and, over many values, by sending its result through
 * textToNumber and expecting the same float. textToNumber has its own lists of accepted and
 * refused texts, and a refusal is an empty optional. The sweeps stop at their first failure so
 * that one fault does not flood the log.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace yurane {
namespace {

// Narrows the parsed double back to float before comparing, as the text needs to identify the
// float only. Negative zero passes with the text "0", because the two zeros compare equal.
bool readsBackAsItself(float value) {
    const auto number = textToNumber(singleToText(value));
    return number && static_cast<float>(*number) == value;
}

TEST(SingleToText, WritesShortestPlainDecimal) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {10485.0f, "10485"},
        {-600.0f, "-600"},
        {5512.5f, "5512.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0.1"},
        {-0.25f, "-0.25"},
        {1234567.0f, "1234567"},
        {1.0e7f, "10000000"},
        {1.5e-5f, "0.000015"},
        // Seven digits would read back as a neighbouring float.
        {16777218.0f, "16777218"},
        {1.0f / 3.0f, "0.33333334"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(singleToText(c.value), QString::fromLatin1(c.text));
    }
}

// The text is parsed to a double and then narrowed, so it is rounded twice, and that can end on
// the neighbour. The test asks for the round trip and leaves the exact digits open.
TEST(SingleToText, ReadsBackWhereTheShortestTextRoundsThroughADoubleToANeighbour) {
    // Its shortest text, 0.00000000000000000000000007038531, reads back one float higher.
    for (const float value : {0x1.5c87fap-84f, -0x1.5c87fap-84f})
        EXPECT_TRUE(readsBackAsItself(value)) << singleToText(value).toStdString();
}

TEST(SingleToText, WholeMultiplesOfFifteenReadBack) {
    // The bounds are 15 times 666667, so the sweep hits both ends and zero. They lie below 2 to
    // the 24th, where a float holds each whole number exactly.
    for (int32_t twips = -10'000'005; twips <= 10'000'005; twips += 15) {
        const auto value = static_cast<float>(twips);
        if (!readsBackAsItself(value)) {
            ADD_FAILURE() << twips << " was written as " << singleToText(value).toStdString();
            return;
        }
    }
}

TEST(SingleToText, RandomFloatsReadBack) {
    std::mt19937 bits(20261220);
    for (int i = 0; i < 200'000; ++i) {
        // Any bit pattern may come up, including the tiniest values. The cast to uint32_t is
        // needed because the generator's result type may be wider, and bit_cast demands equal
        // sizes.
        const auto value = std::bit_cast<float>(static_cast<uint32_t>(bits()));
        if (std::isfinite(value) && !readsBackAsItself(value)) {
            ADD_FAILURE() << std::hexfloat << value << " was written as "
                          << singleToText(value).toStdString();
            return;
        }
    }
}

// Whatever text singleToText gives for these, textToNumber must refuse it.
TEST(SingleToText, NonFiniteValuesDoNotReadAsNumbers) {
    for (const float value :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(textToNumber(singleToText(value)), std::nullopt) << value;
    }
}

TEST(TextToNumber, AcceptsSignsBlanksAndExponents) {
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {"10485", 10485}, {"-600", -600},     {"+600", 600},      {" 3000 ", 3000},
        {"\t15\t", 15},   {"5512.5", 5512.5}, {".5", 0.5},        {"5.", 5},
        {"00012", 12},    {"1E+07", 1e7},     {"1.5e-3", 1.5e-3}, {"-0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToNumber(QString::fromUtf8(c.text)), c.number);
    }
}

// Blanks are accepted around a number but not inside it, and no digit grouping or decimal comma is
// read.
TEST(TextToNumber, RejectsWhatIsNotAFiniteNumber) {
    const char* const cases[] = {
        "",
        " ",
        "abc",
        "12abc",
        "nan",
        "NaN",
        "inf",
        "-inf",
        "Infinity",
        "0x10",
        "&H10",
        "1,000",
        "1 000",
        "12,5",
        ".",
        "-",
        "++5",
        "1e",
        "1e999",                    // beyond the double range
        "\xef\xbc\x91\xef\xbc\x92", // full-width digits
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(textToNumber(QString::fromUtf8(text)), std::nullopt);
    }
}

// 1.5 and 2.5 both give 2, the even neighbour. 2147483647.5 would round to 2147483648, which
// int32_t cannot hold, so the highest value is returned. NaN gives 0.
TEST(RoundHalfEven, RoundsHalvesToEvenAndSaturates) {
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    const struct {
        double value;
        int32_t rounded;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-10485.0, -10485},
        {2147483647.4, highest},
        {2147483647.5, highest},
        {1e20, highest},
        {-2147483648.5, lowest},
        {-1e20, lowest},
        {std::numeric_limits<double>::infinity(), highest},
        {-std::numeric_limits<double>::infinity(), lowest},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundHalfEven(c.value), c.rounded);
    }
}

} // namespace
} // namespace yurane

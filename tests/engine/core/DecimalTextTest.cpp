// Decimal text of numbers: both the C++ library's conversions and the C library's stand-in that
// builds without them use give the same text and read the same numbers.
#include "engine/core/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::DecimalForm;

TEST(DecimalText, ShortestTextIsTheSameInBothAndReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {1.0 / 60, "0.016666666666666666"},
        {100, "100"},              // fixed: as long as "1e+02" is not
        {1e6, "1e+06"},            // scientific: shorter than "1000000"
        {1234567, "1234567"},      // fixed: shorter than "1.234567e+06"
        {0.0001, "1e-04"},         // scientific: shorter than "0.0001"
        {0.00123, "0.00123"},      // as long as "1.23e-03": fixed
        {-2.5e-300, "-2.5e-300"},  // far below one
        {123.456, "123.456"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::shortestDecimal(c.value), c.text);
        EXPECT_EQ(engine::portable::shortestDecimal(c.value), c.text);
        double back = 1;
        ASSERT_TRUE(engine::portable::readDecimal(c.text, back, DecimalForm::General));
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
    EXPECT_EQ(engine::portable::shortestDecimal(std::nan("")), "nan");
    // Floats are as short as a float needs, not as a double.
    for (float f : {0.1f, 1.0f / 3, 16777216.0f, -3.4e38f, 1e-45f}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(engine::portable::shortestDecimal(f), engine::shortestDecimal(f));
        float back = 0;
        ASSERT_TRUE(engine::readDecimal(engine::portable::shortestDecimal(f), back));
        EXPECT_EQ(back, f);
    }
}

TEST(DecimalText, ReadsOnlyWholeNumbersOfTheForm) {
    struct Case {
        const char* text;
        DecimalForm form;
        bool read;
        double value;
    };
    const auto G = DecimalForm::General;
    const auto F = DecimalForm::Fixed;
    const Case cases[] = {
        {"12.5", G, true, 12.5},
        {"-0.25", F, true, -0.25},
        {"5.", F, true, 5},
        {".5", F, true, 0.5},
        {"1e-3", G, true, 0.001},
        {"2E+2", G, true, 200},
        {"1e-3", F, false, 0},  // no exponent in the fixed form
        {"inf", G, true, std::numeric_limits<double>::infinity()},
        {"-Infinity", G, true, -std::numeric_limits<double>::infinity()},
        {"", G, false, 0},
        {"-", G, false, 0},
        {".", F, false, 0},
        {"+1", G, false, 0},  // no plus sign
        {" 1", G, false, 0},  // no spaces
        {"1 ", G, false, 0},
        {"0x10", G, false, 0},  // no hexadecimal
        {"7abc", G, false, 0},  // nothing left over
        {"1e", G, false, 0},
        {"1,5", F, false, 0},    // the point, whatever the locale
        {"1e999", G, false, 0},  // beyond the type's range
        {"1e-999", G, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        for (bool portable : {false, true}) {
            double out = -7;
            const bool read = portable ? engine::portable::readDecimal(c.text, out, c.form)
                                       : engine::readDecimal(c.text, out, c.form);
            EXPECT_EQ(read, c.read) << (portable ? "C library" : "C++ library");
            EXPECT_EQ(out, c.read ? c.value : -7) << (portable ? "C library" : "C++ library");
        }
    }
    float f = 0;
    EXPECT_FALSE(engine::portable::readDecimal("1e39", f, G));  // beyond a float
    EXPECT_FALSE(engine::readDecimal("1e39", f, G));
    double nan = 0;
    ASSERT_TRUE(engine::portable::readDecimal("nan", nan, G));
    EXPECT_TRUE(std::isnan(nan));
}

}  // namespace

// The fader law both ways, with its exact points and its truncation.
#include <cmath>

#include <gtest/gtest.h>

#include "mixer/fader_law.h"

namespace {

TEST(FaderLaw, ConstantsAreTheDoublesOfTheirFormulas)
{
    // The equality is exact, so each constant must be computed by these same expressions and not
    // written as a rounded literal.
    EXPECT_EQ(DbScale, 20.0 / std::log10(2.0));
    EXPECT_EQ(LogScale, std::log10(2.0) * 0.05);
}

TEST(FaderLaw, DbToPosOverTheFaderAndAbove)
{
    // The positions for -40 to +6 dB, indexed by d + 40: 0 dB is at 1000, -20 at 500 and -40 at
    // 250, and each 20 dB halves the position.
    const int positions[] = {250, 258, 267, 277, 287, 297, 307, 318, 329, 341, 353, 366, 378, 392, 406, 420,
                             435, 450, 466, 482, 500, 517, 535, 554, 574, 594, 615, 637, 659, 683, 707, 732,
                             757, 784, 812, 840, 870, 901, 933, 965, 1000, 1035, 1071, 1109, 1148, 1189, 1231};
    for (int d = -40; d <= 6; ++d)
        EXPECT_EQ(DbToPos(d), positions[d + 40]) << d << " dB";
}

TEST(FaderLaw, PosToDbTruncatesTowardZeroBetweenTheWholeDbPoints)
{
    EXPECT_EQ(PosToDb(250), -40) << "the bottom alone shows -40";
    // d is the smallest whole dB whose position is at or above p. For p = 966, DbToPos(-1) = 965 <
    // 966 <= 1000 gives 0.
    for (int p = 251; p <= 1000; ++p) {
        const int d = PosToDb(p);
        ASSERT_GE(d, -39) << p;
        ASSERT_LE(d, 0) << p;
        EXPECT_LT(DbToPos(d - 1), p) << p;
        EXPECT_LE(p, DbToPos(d)) << p;
    }
    EXPECT_EQ(PosToDb(1000), 0);
    EXPECT_EQ(PosToDb(500), -20);
    EXPECT_EQ(PosToDb(966), 0);
    EXPECT_EQ(PosToDb(965), -1);
}

TEST(FaderLaw, EndsOutsideTheFader)
{
    EXPECT_EQ(PosToDb(1), -128);
    EXPECT_EQ(PosToDb(0), -128);
    EXPECT_EQ(PosToDb(-5), -128);
    // Off the fader's ends the law still returns numbers: -128 dB gives 11, and very large dB
    // values saturate at the int maximum.
    EXPECT_EQ(DbToPos(-128), 11);
    EXPECT_EQ(DbToPos(-100000), 0);
    EXPECT_EQ(DbToPos(420), 2097152000);
    EXPECT_EQ(DbToPos(421), 2147483647) << "beyond an int";
    EXPECT_EQ(DbToPos(2147483647), 2147483647) << "an infinite power";
}

}  // namespace

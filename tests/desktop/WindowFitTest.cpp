// The window fitted to the screen: a size that fits stays as it is and is centred in the usable
// area; a bigger one (remembered from a bigger screen, asked for, or the default on a small
// screen) is made smaller with its shape kept, its title bar inside the area; a screen that
// says nothing of its area leaves the size as asked.
#include "desktop/WindowFit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using desktop::WindowFit;

struct FitCase {
    const char* name;
    engine::Size asked;
    engine::Rect usable;  // screen coordinates, y down; no size: unknown
    engine::Size expected;
};

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTest, FitsTheUsableAreaKeepingTheShape) {
    const FitCase& c = GetParam();
    const WindowFit fit = WindowFit::fit(c.asked, c.usable);
    EXPECT_EQ(fit.width, static_cast<int>(c.expected.width));
    EXPECT_EQ(fit.height, static_cast<int>(c.expected.height));
    if (c.usable.size.width <= 0) {
        EXPECT_FALSE(fit.placed);
        return;
    }
    ASSERT_TRUE(fit.placed);
    // Shape kept to the point.
    EXPECT_NEAR(fit.width / c.asked.width, fit.height / c.asked.height, 1.5 / fit.height);
    // The window and its title bar inside the area, centred across.
    EXPECT_GE(fit.x, c.usable.minX());
    EXPECT_LE(fit.x + fit.width, c.usable.maxX());
    EXPECT_GE(fit.y - WindowFit::kTitleBar, c.usable.minY());
    EXPECT_LE(fit.y + fit.height, c.usable.maxY());
    EXPECT_NEAR(fit.x + 0.5 * fit.width, c.usable.midX(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFitTest,
    ::testing::Values(
        FitCase{"DefaultOnAFullHdScreen", {1363, 768}, {0, 0, 1920, 1050}, {1363, 768}},
        // 768 less the title bar and the frame: 720 high.
        FitCase{"DefaultOnA1366x768Screen", {1363, 768}, {0, 0, 1366, 768}, {1277, 720}},
        FitCase{"DefaultOnA1366x768ScreenWithAPanel", {1363, 768}, {0, 0, 1366, 740}, {1228, 692}},
        FitCase{"RememberedFromABiggerScreen", {2560, 1080}, {0, 0, 1600, 900}, {1584, 668}},
        FitCase{"OnASecondScreenBelowAPanel", {1363, 768}, {1920, 30, 1280, 994}, {1264, 712}},
        FitCase{"AnUnknownAreaLeavesTheSize", {2560, 1080}, {0, 0, 0, 0}, {2560, 1080}}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

}  // namespace

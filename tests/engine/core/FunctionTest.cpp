// The in-place callable: small and large captures, moves, mutable state, and captures released
// when the function is reset, replaced or destroyed.
#include "engine/core/Function.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using engine::Function;

// The padding alone takes up all kInline bytes, so with the token beside it this capture is too
// big to stay in place.
struct Large {
    std::shared_ptr<int> token;
    char padding[Function<int(int)>::kInline] = {};
};

// A counting callable holding the token, kept in place or, when `large`, in a pool block.
Function<int(int)> counter(const std::shared_ptr<int>& token, bool large) {
    // The two lambdas have different types, so each needs a return of its own that converts it to
    // Function.
    if (large)
        return [held = Large{token}, calls = 0](int step) mutable {
            return *held.token + (calls += step);
        };
    return [token, calls = 0](int step) mutable { return *token + (calls += step); };
}

TEST(Function, KeepsItsCapturesAndLetsThemGo) {
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large capture" : "small capture");
        auto token = std::make_shared<int>(100);
        Function<int(int)> f = counter(token, large);
        ASSERT_TRUE(f);
        // The token holds 100 and calls adds up the steps: 1 gives 101, 2 more gives 103, and 1
        // more after the move gives 104.
        EXPECT_EQ(f(1), 101);
        EXPECT_EQ(f(2), 103) << "state kept between calls";
        EXPECT_EQ(token.use_count(), 2);

        Function<int(int)> moved = std::move(f);
        EXPECT_FALSE(f);
        EXPECT_EQ(moved(1), 104) << "the state moves with it";
        EXPECT_EQ(token.use_count(), 2);

        // The replacement has the other capture size, so the two passes cover small replaced by
        // large and large by small. Its count starts at zero, hence 105.
        moved = counter(token, !large);
        EXPECT_EQ(token.use_count(), 2) << "the replaced callable was destroyed";
        EXPECT_EQ(moved(5), 105);
        moved.reset();
        EXPECT_FALSE(moved);
        EXPECT_EQ(token.use_count(), 1);
        {
            Function<int(int)> scoped = counter(token, large);
            EXPECT_EQ(token.use_count(), 2);
        }
        EXPECT_EQ(token.use_count(), 1);
    }
}

TEST(Function, EmptyCallablesMakeAnEmptyFunction) {
    EXPECT_FALSE(Function<void()>(std::function<void()>()));
    void (*none)() = nullptr;
    EXPECT_FALSE(Function<void()>(none));
    EXPECT_FALSE(Function<void()>(nullptr));
    int calls = 0;
    // The unique_ptr makes this lambda move-only, so Function must accept a callable that cannot
    // be copied.
    Function<void()> moveOnly = [owned = std::make_unique<int>(1), &calls] { calls += *owned; };
    moveOnly();
    EXPECT_EQ(calls, 1);
}

}  // namespace

// The review screen on a recorded hand, driven by a scripted keyboard and
// mouse: which step it shows after each key and click, the red frame on a
// trick-losing card and none on a card of equal value, the ways out, and
// lines that are not a hand.

#include "game/app/ReviewScreen.h"

#include <map>

#include "game/review/HandReview.h"
#include "tests/game/app/RecordedHands.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {
namespace {

constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr qz7::ColorValue LosingRed = qz7::MakeRGB(255, 72, 72);

// The trick's cards lie in a row, a column of 112 pixels a card from x 100.
constexpr int32_t TrickX = 100, TrickPitch = 112, TrickCardY = 192;
constexpr TablePoint PreviousButton = {502, 334}, NextButton = {592, 334}, ReplayButton = {502, 366},
                     CloseButton = {592, 366};

class ReviewScreenTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        OpenTable();
        Lines = FirstPlayedHand(11);
        std::string error;
        ASSERT_TRUE(ReadHandReview(Lines, Review, error)) << error;
        TREVIEWSOLVER(Review).Finish();
    }
    // Runs the screen with the steps (the last must leave it) and the probe
    // called at every pump.
    TREVIEWRESULT Run(std::vector<TSTEP> steps, std::function<void(double)> probe = nullptr,
                      TREVIEWOPTIONS options = {})
    {
        auto play = Steps(std::move(steps));
        const double start = Now();
        Script = [play, probe, start](double t) {
            play(t);
            if (probe)
                probe(t - start);
        };
        TREVIEWRESULT result = ReviewScreen(*Graphics, Lines, options);
        Script = nullptr;
        return result;
    }
    // The step the screen shows: the trick whose cards lie in the row, 0
    // for the deal (the kitty's last card where the trick's first would
    // be), -1 for neither.
    int32_t ShownStep() const
    {
        for (size_t k = 0; k < Review.Tricks.size(); ++k) {
            bool all = true;
            for (size_t p = 0; p < Review.Tricks[k].Plays.size(); ++p)
                all = all && ShowsImage(*Graphics->CardFaces[Review.Tricks[k].Plays[p].Card],
                                        TrickX + TrickPitch * static_cast<int32_t>(p), TrickCardY);
            if (all)
                return static_cast<int32_t>(k) + 1;
        }
        return ShowsImage(*Graphics->CardFaces[Review.Kitty[2]], TrickX + 40, TrickCardY) ? 0 : -1;
    }
    // Presses the keys a fifth of a second apart and notes the step shown
    // just before each next key, then leaves with Escape.
    std::vector<int32_t> StepsAfterKeys(const std::vector<int32_t>& keys)
    {
        std::vector<TSTEP> steps;
        for (size_t i = 0; i < keys.size(); ++i)
            Key(steps, 0.2 * static_cast<double>(i + 1), keys[i]);
        Key(steps, 0.2 * static_cast<double>(keys.size() + 1), KeyEscape);
        std::vector<int32_t> seen(keys.size(), -2);
        Run(steps, [&](double t) {
            for (size_t i = 0; i < keys.size(); ++i)
                if (t > 0.2 * static_cast<double>(i + 1) + 0.15 && t < 0.2 * static_cast<double>(i + 2)) {
                    seen[i] = ShownStep();
                    if (seen[i] == 0)
                        KeepShot(ScreenImage(), "review-deal");
                }
        });
        return seen;
    }

    // The play's card of the trick framed in red, at its left edge.
    static bool FramedRed(int32_t play)
    {
        const int32_t x = TrickX + TrickPitch * play - 2;
        const uint32_t red = ScreenImage().ToTaggedNative(LosingRed);
        return At(x, TrickCardY + 40) == red && At(x, TrickCardY + 80) == red;
    }

    std::vector<std::string> Lines;
    THANDREVIEW Review;
};

TEST_F(ReviewScreenTest, TheArrowKeysStepThroughTheDealAndTheTricks)
{
    struct TCASE {
        int32_t Key;
        int32_t Step;
    };
    const std::vector<TCASE> cases = {
        {qz7::KeyLeft, 0},   {qz7::KeyRight, 1}, {qz7::KeyRight, 2},
        {qz7::KeyLeft, 1},   {qz7::KeyEnd, 10},  {qz7::KeyRight, 10},
        {qz7::KeyPageUp, 9}, {qz7::KeyHome, 0},  {qz7::KeyPageDown, 1},
    };
    std::vector<int32_t> keys, expected;
    for (const TCASE& c : cases) {
        keys.push_back(c.Key);
        expected.push_back(c.Step);
    }
    EXPECT_EQ(StepsAfterKeys(keys), expected);
    KeepShot(ScreenImage(), "review-trick");
}

TEST_F(ReviewScreenTest, TheButtonsStepAndCloseAndTabEnterPressesTheFocusedOne)
{
    std::vector<TSTEP> steps;
    Click(steps, 0.2, NextButton);
    Click(steps, 0.4, NextButton);
    Click(steps, 0.6, PreviousButton);
    // Tab reaches "Previous" first, then "Next"; without a Replay button
    // the next after it is "Close".
    Key(steps, 0.8, KeyTab);
    Key(steps, 0.85, KeyTab);
    Key(steps, 0.9, KeyEnter);
    // A click where "Replay" would be does nothing when it is not offered.
    Click(steps, 1.1, ReplayButton);
    Click(steps, 1.4, CloseButton);
    std::map<double, int32_t> seen;
    const TREVIEWRESULT result = Run(steps, [&](double t) {
        for (double at : {0.35, 0.55, 0.75, 1.05, 1.3})
            if (t > at && t <= at + 1.0 / 60 + 1e-9)
                seen.emplace(at, ShownStep());
    });
    const std::map<double, int32_t> expected = {{0.35, 1}, {0.55, 2}, {0.75, 1}, {1.05, 2}, {1.3, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(result.Exit, TREVIEWEXIT::Closed);
    EXPECT_TRUE(result.Lines.empty());
}

TEST_F(ReviewScreenTest, ReplayWhenOfferedLeavesWithTheHandsLines)
{
    std::vector<TSTEP> steps;
    Click(steps, 0.3, ReplayButton);
    const TREVIEWRESULT result = Run(steps, nullptr, TREVIEWOPTIONS{true});
    EXPECT_EQ(result.Exit, TREVIEWEXIT::Replay);
    EXPECT_EQ(result.Lines, Lines);
}

TEST_F(ReviewScreenTest, ATrickLosingCardIsFramedInRedAndACardOfEqualValueIsNot)
{
    // The hand of a seed whose play holds a trick-losing card.
    for (uint64_t seed = 11; seed < 40; ++seed) {
        Lines = FirstPlayedHand(seed);
        std::string error;
        ASSERT_TRUE(ReadHandReview(Lines, Review, error)) << error;
        TREVIEWSOLVER(Review).Finish();
        if (std::any_of(Review.Tricks.begin(), Review.Tricks.end(), [](const TREVIEWTRICK& t) {
                return std::any_of(t.Plays.begin(), t.Plays.end(),
                                   [](const TREVIEWPLAY& p) { return p.Loses; });
            }))
            break;
    }
    std::vector<int32_t> keys;
    std::vector<std::vector<bool>> marks(Review.Tricks.size());
    for (size_t k = 0; k < Review.Tricks.size(); ++k)
        keys.push_back(qz7::KeyRight);
    std::vector<TSTEP> steps;
    for (size_t i = 0; i < keys.size(); ++i)
        Key(steps, 0.2 * static_cast<double>(i + 1), keys[i]);
    Key(steps, 0.2 * static_cast<double>(keys.size() + 1), KeyEscape);
    bool shotKept = false;
    Run(steps, [&](double) {
        const int32_t step = ShownStep();
        if (step < 1 || !marks[static_cast<size_t>(step - 1)].empty())
            return;
        const TREVIEWTRICK& trick = Review.Tricks[static_cast<size_t>(step - 1)];
        for (size_t p = 0; p < trick.Plays.size(); ++p)
            marks[static_cast<size_t>(step - 1)].push_back(FramedRed(static_cast<int32_t>(p)));
        if (!shotKept &&
            std::any_of(trick.Plays.begin(), trick.Plays.end(), [](auto& p) { return p.Loses; })) {
            KeepShot(ScreenImage(), "review-losing-card");
            shotKept = true;
        }
    });
    int32_t losing = 0;
    for (size_t k = 0; k < Review.Tricks.size(); ++k)
        for (size_t p = 0; p < Review.Tricks[k].Plays.size(); ++p) {
            ASSERT_EQ(marks[k].size(), Review.Tricks[k].Plays.size()) << "trick " << k + 1 << " never shown";
            EXPECT_EQ(marks[k][p], Review.Tricks[k].Plays[p].Loses) << "trick " << k + 1 << " card " << p;
            losing += Review.Tricks[k].Plays[p].Loses;
        }
    EXPECT_GT(losing, 0);
}

TEST_F(ReviewScreenTest, LinesThatAreNotAHandShowWhyAndClose)
{
    Lines = {"{\"event\":\"deal\",\"game\":1", "not json"};
    std::vector<TSTEP> steps;
    Key(steps, 0.3, qz7::KeyRight);
    Click(steps, 0.5, CloseButton);
    int32_t shown = -2;
    const TREVIEWRESULT result = Run(steps, [&](double t) {
        if (t > 0.4 && t < 0.45)
            shown = ShownStep();
    });
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(result.Exit, TREVIEWEXIT::Closed);
}

TEST(ReviewSteps, KeysThatStepAndKeysThatDoNot)
{
    struct TCASE {
        int32_t Key, Step, Count, Expected;
    };
    const TCASE cases[] = {
        {qz7::KeyRight, 0, 11, 1}, {qz7::KeyRight, 10, 11, 10}, {qz7::KeyLeft, 0, 11, 0},
        {qz7::KeyEnd, 3, 11, 10},  {qz7::KeyHome, 3, 11, 0},    {qz7::KeyRight, 0, 1, 0},
        {'x', 3, 11, -1},          {qz7::KeyUp, 3, 11, -1},
    };
    for (const TCASE& c : cases)
        EXPECT_EQ(SteppedBy(c.Key, c.Step, c.Count), c.Expected) << c.Key << " at " << c.Step;
}

} // namespace
} // namespace carrowby::test

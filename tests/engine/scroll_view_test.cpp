/*
 * Runs a scroll view in a real scene and drives it by touches sent through the stage's dispatcher
 * and by fixed ticks of the stage. Touches drag the content, a release may leave it sliding or
 * springing back, and the ticks carry those motions on, so a test has to run enough frames before
 * it checks where the content came to rest. Offsets are the container's position: they go negative
 * as the content moves left or down, and a delegate records each reported change. The last test
 * also renders a view to check its clipping.
 */
#include "engine/scroll_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/color_layer.h"
#include "engine/stage.h"
#include "gl_test_util.h"

using namespace engine;

namespace {

// Stores the offset as it is at the moment of the call, so tests can check the order and number of
// notifications as well as the final value.
struct RecordingDelegate : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
};

// A 200 x 100 view at (50, 50) over a 1000 x 100 strip, running in a scene.
class ScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stage is one shared instance, so a scene or touch left by another test has to go
        // first.
        Stage::resetInstance();
        scene = Scene::create();
        strip = Layer::create();
        strip->setContentSize(Size(1000, 100));
        view = ScrollView::create(Size(200, 100), strip);
        view->setPosition(Vec2(50, 50));
        view->setDirection(ScrollView::Direction::Horizontal);
        view->setDelegate(&delegate);
        scene->addChild(view);
        Stage::instance().runWithScene(scene);
        // A step of zero time lets the scene start without moving anything.
        Stage::instance().tick(0);
        // Drops whatever the setup itself reported, so tests count only their own changes.
        delegate.offsets.clear();
    }
    // Runs before the members are destroyed, so the stage is reset while the delegate still
    // exists.
    void TearDown() override { Stage::resetInstance(); }

    EventDispatcher& input() { return Stage::instance().getEventDispatcher(); }
    // Steps of 1/60 second, so frames(30) is half a second.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            Stage::instance().tick(1.0f / 60);
    }

    // The view is given only this object's address. Declared first, it is destroyed last, after
    // the view.
    RecordingDelegate delegate;
    Ptr<Scene> scene;
    Ptr<Layer> strip;
    Ptr<ScrollView> view;
};

TEST_F(ScrollViewTest, DirectOffsetsMoveTheContainerAndTellTheDelegate) {
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    // The lower limit is view size less content size: 200 - 1000 = -800 across, and 100 - 100 = 0
    // in height.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-800, 0));
    view->setContentOffset(Vec2(-300, 0));
    EXPECT_EQ(strip->getPosition(), Vec2(-300, 0));
    // Not animated means not limited either (the credits jump below the bottom to loop).
    view->setContentOffset(Vec2(-900, 0));
    EXPECT_EQ(view->getContentOffset(), Vec2(-900, 0));
    ASSERT_EQ(delegate.offsets.size(), 2u);
    EXPECT_EQ(delegate.offsets[0], Vec2(-300, 0));
    EXPECT_EQ(delegate.offsets[1], Vec2(-900, 0));

    // Animated: limited to the bounds, arrives after a short slide.
    view->setContentOffset(Vec2(-2000, 0), true);
    EXPECT_TRUE(view->isAnimating());
    // Half a second is longer than the slide, so by then it has ended at -800, the nearest allowed
    // offset to -2000.
    frames(30);
    EXPECT_EQ(view->getContentOffset(), Vec2(-800, 0));
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(ScrollViewTest, DraggingFollowsTheFingerAlongItsDirectionOnly) {
    input().dispatchTouchBegan(1, Vec2(200, 100));
    EXPECT_TRUE(view->isDragging());
    input().dispatchTouchMoved(1, Vec2(196, 102));  // within the tap slack: nothing moves
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_FALSE(view->isTouchMoved());
    input().dispatchTouchMoved(1, Vec2(140, 120));
    EXPECT_TRUE(view->isTouchMoved());
    // Measured from where the touch began: 140 - 200 = -60, so the slack is not lost once the drag
    // starts. The 20 points upwards are ignored.
    EXPECT_EQ(view->getContentOffset(), Vec2(-60, 0));
    input().dispatchTouchMoved(1, Vec2(139.5f, 80));
    // The slack applies only to the start of a drag; afterwards even half a point counts.
    EXPECT_EQ(view->getContentOffset(), Vec2(-60.5f, 0));
    input().dispatchTouchEnded(1, Vec2(139.5f, 80));
    EXPECT_FALSE(view->isDragging());
    EXPECT_GE(delegate.offsets.size(), 2u);
    EXPECT_EQ(delegate.offsets.back(), Vec2(-60.5f, 0));

    // Vertical views ignore sideways moves.
    view->setDirection(ScrollView::Direction::Vertical);
    strip->setContentSize(Size(200, 500));
    // Content 500 high in a view of 100 can move from -400 to 0, so -200 leaves room both ways.
    view->setContentOffset(Vec2(0, -200));
    input().dispatchTouchBegan(2, Vec2(100, 100));
    input().dispatchTouchMoved(2, Vec2(160, 130));
    input().dispatchTouchEnded(2, Vec2(160, 130));
    EXPECT_EQ(view->getContentOffset().x, 0);
    EXPECT_GT(view->getContentOffset().y, -200);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileDisabledAreNotTaken) {
    // The view covers x 50 to 250 and y 50 to 150: the first touch lies before it, the second 10
    // points past its right edge.
    EXPECT_FALSE(view->onTouchBegan(make<Touch>(1, Vec2(10, 10)).get()));
    EXPECT_FALSE(view->onTouchBegan(make<Touch>(1, Vec2(260, 100)).get()));
    view->setTouchEnabled(false);
    // Well inside the view, so only the disabled state can turn this touch away.
    input().dispatchTouchBegan(1, Vec2(200, 100));
    input().dispatchTouchMoved(1, Vec2(100, 100));
    input().dispatchTouchEnded(1, Vec2(100, 100));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_TRUE(delegate.offsets.empty());
}

TEST_F(ScrollViewTest, PastTheEndItStretchesAndSpringsBackOrStopsAtTheEdge) {
    struct Case {
        bool bounceable;
        // The finger moves 80 points right from the left end. A bouncing view follows all the way,
        // a fixed one stays at 0.
        float duringDrag;
    } cases[] = {{true, 80}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounceable);
        view->setContentOffset(Vec2(0, 0));
        view->setBounceable(c.bounceable);
        input().dispatchTouchBegan(1, Vec2(100, 100));
        input().dispatchTouchMoved(1, Vec2(180, 100));
        EXPECT_EQ(view->getContentOffset().x, c.duringDrag);
        input().dispatchTouchMoved(1, Vec2(180.2f, 100));  // the finger rests before lifting
        input().dispatchTouchEnded(1, Vec2(180.2f, 100));
        // One second is enough for the spring back to finish, and the view has to be at rest
        // before the next case reuses it.
        frames(60);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
        EXPECT_FALSE(view->isAnimating());
        EXPECT_FALSE(view->isDecelerating());
    }
}

TEST_F(ScrollViewTest, AFlickSlidesOnAndStaysInsideTheBounds) {
    view->setContentOffset(Vec2(-400, 0));
    input().dispatchTouchBegan(1, Vec2(200, 100));
    input().dispatchTouchMoved(1, Vec2(180, 100));
    input().dispatchTouchMoved(1, Vec2(150, 100));
    input().dispatchTouchEnded(1, Vec2(150, 100));
    // The drag covered 50 points, from -400 to -450. Left is negative, so sliding on means a
    // smaller value.
    float atRelease = view->getContentOffset().x;
    EXPECT_TRUE(view->isDecelerating());
    frames(5);
    float sliding = view->getContentOffset().x;
    EXPECT_LT(sliding, atRelease);
    // Ten seconds, enough for the slide to die down by itself.
    frames(600);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_LT(view->getContentOffset().x, sliding);
    EXPECT_GE(view->getContentOffset().x, -800);

    // A flick off the end comes back to the end.
    view->setContentOffset(Vec2(-780, 0));
    input().dispatchTouchBegan(1, Vec2(200, 100));
    input().dispatchTouchMoved(1, Vec2(160, 100));
    // The drag of 80 takes the content from -780 to -860, already past the end, and the flick
    // pushes further; it still has to settle on -800 exactly.
    input().dispatchTouchMoved(1, Vec2(120, 100));
    input().dispatchTouchEnded(1, Vec2(120, 100));
    frames(600);
    EXPECT_EQ(view->getContentOffset(), Vec2(-800, 0));
}

TEST_F(ScrollViewTest, TimedSlidesArriveExactlyAndCanTakeOverADrag) {
    view->setContentOffsetInDuration(Vec2(-400, 0), 0.4f);
    frames(12);
    // 0.4 seconds is 24 frames. The slide is even, so 12 frames cover half of it, with a point
    // allowed for rounding in the summed steps.
    EXPECT_NEAR(view->getContentOffset().x, -200, 1);
    frames(12);
    EXPECT_EQ(view->getContentOffset(), Vec2(-400, 0));
    // Each frame of the slide is reported, not just the arrival.
    EXPECT_GE(delegate.offsets.size(), 24u);
    EXPECT_FALSE(view->isAnimating());

    // Paging: while the finger flicks, the owner decides the page and slides there; the flick's own
    // sliding does not fight it, whichever hears the release first.
    for (bool ownerFirst : {true, false}) {
        SCOPED_TRACE(ownerFirst);
        view->setContentOffset(Vec2(-400, 0));
        input().dispatchTouchBegan(1, Vec2(200, 100));
        input().dispatchTouchMoved(1, Vec2(170, 100));
        input().dispatchTouchMoved(1, Vec2(130, 100));
        // Started while the finger is still down, so the release that follows may not begin a
        // slide of its own over it.
        if (ownerFirst) view->setContentOffsetInDuration(Vec2(-600, 0), 0.4f);
        input().dispatchTouchEnded(1, Vec2(130, 100));
        if (!ownerFirst) {
            // Here the release came first and may have set the content sliding, so that motion is
            // stopped before the new one starts.
            view->stopAnimatedContentOffset();
            view->setContentOffsetInDuration(Vec2(-600, 0), 0.4f);
        }
        frames(40);
        EXPECT_EQ(view->getContentOffset(), Vec2(-600, 0));
    }

    // A finger stops a slide where it is.
    view->setContentOffsetInDuration(Vec2(0, 0), 1.0f);
    frames(10);
    input().dispatchTouchBegan(1, Vec2(200, 100));
    float held = view->getContentOffset().x;
    frames(10);
    // Ten more frames with the finger resting would show any movement left over from the slide.
    EXPECT_EQ(view->getContentOffset().x, held);
    input().dispatchTouchEnded(1, Vec2(200, 100));
}

TEST_F(ScrollViewTest, NodeVisibilityAndClipping) {
    auto inView = make<Node>(), beyond = make<Node>();
    inView->setContentSize(Size(10, 10));
    inView->setPosition(Vec2(100, 10));
    beyond->setContentSize(Size(10, 10));
    beyond->setPosition(Vec2(600, 10));
    strip->addChild(inView);
    strip->addChild(beyond);
    EXPECT_TRUE(view->isNodeVisible(inView));
    EXPECT_FALSE(view->isNodeVisible(beyond));
    // This moves the nodes to 100 - 550 = -450 and 600 - 550 = 50 within a view 200 wide, so they
    // swap places as seen and hidden.
    view->setContentOffset(Vec2(-550, 0));
    EXPECT_FALSE(view->isNodeVisible(inView));
    EXPECT_TRUE(view->isNodeVisible(beyond));

    // The content only shows inside the view's rectangle.
    testutil::HeadlessGL gl(64, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    auto root = make<Node>();
    auto content = ColorLayer::create(Color4B{255, 255, 255, 255}, 200, 200);
    auto small = ScrollView::create(Size(20, 10), content);
    small->setPosition(Vec2(10, 10));
    // The layer now reaches from -50 to 150 around a view of 20x10. It overlaps on all sides, so
    // only clipping can limit what shows.
    small->setContentOffset(Vec2(-50, -50));
    root->addChild(small);
    engine::Image img = gl.render(*root);
    ASSERT_FALSE(img.empty());
    int lit = 0, litOutside = 0;
    for (int y = 0; y < img.getHeight(); ++y) {
        for (int x = 0; x < img.getWidth(); ++x) {
            bool on = img.pixel(x, y)[0] > 128;
            int gy = img.getHeight() - 1 - y;  // image rows start at the top
            bool inside = x >= 10 && x < 30 && gy >= 10 && gy < 20;
            // A bool adds 0 or 1, so these count pixels.
            lit += on;
            litOutside += on && !inside;
        }
    }
    // 20 x 10 = 200 lit pixels with none outside means the rectangle is filled completely and
    // exactly.
    EXPECT_EQ(lit, 200);
    EXPECT_EQ(litOutside, 0);
}

}  // namespace

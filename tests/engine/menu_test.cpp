/*
 * Drives menus with simulated touches and checks which items end up activated, selected or held.
 * The fixture runs a scene with one menu and one item. Touches go through the stage's event
 * dispatcher, and item callbacks append their sender to a shared list that the tests read back.
 * Touches reach the menu only once its scene has been entered, so setup ends with a tick and a
 * check that the menu is running. The later tests look at toggle, sprite and label items, at
 * alignment, and at the focus highlight through golden images.
 */
#include "engine/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/color_layer.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "gl_test_util.h"

using namespace engine;

namespace {

// A menu on a running scene with one 100 x 50 item whose bottom-left corner is at (100, 100).
class MenuTest : public ::testing::Test {
  protected:
    // The stage is a singleton, so it is reset to keep listeners and scenes of an earlier test
    // out. The tick of zero lets the stage enter the scene without advancing time. If the final
    // assertion fails, the test body is not run.
    void SetUp() override {
        Stage::resetInstance();
        scene = Scene::create();
        menu = Menu::create();
        scene->addChild(menu);
        item = plainItem(Vec2(150, 125));
        menu->addChild(item);
        Stage::instance().runWithScene(scene);
        Stage::instance().tick(0);
        ASSERT_TRUE(menu->isRunning());
    }
    // The fixture's Ptr members are released after this, so the scene, menu and item can outlive
    // the stage instance they ran on.
    void TearDown() override { Stage::resetInstance(); }

    // Builds an item with no picture, whose touch area comes from its content size alone. The
    // callback captures the fixture and stores the sender as a raw pointer, so a recorded item can
    // be compared by identity but must still be held by someone if it is to be used.
    Ptr<MenuItem> plainItem(Vec2 centre) {
        auto i = MenuItem::create([this](MenuItem* who) { activated.push_back(who); });
        i->setContentSize(Size(100, 50));
        i->setPosition(centre);
        return i;
    }
    EventDispatcher& input() { return Stage::instance().getEventDispatcher(); }
    // A touch as a path of points: first begins, last ends, the rest move.
    void touch(const std::vector<Vec2>& path, int id = 1) {
        // The path must not be empty, since front() and back() need an element. A two-point path
        // gives a begin and an end with no move between, so the menu has to judge the release by
        // the end point itself.
        input().dispatchTouchBegan(id, path.front());
        for (size_t i = 1; i + 1 < path.size(); ++i)
            input().dispatchTouchMoved(id, path[i]);
        input().dispatchTouchEnded(id, path.back());
    }

    Ptr<Scene> scene;
    Ptr<Menu> menu;
    Ptr<MenuItem> item;
    // Senders in order of activation; a test that expects no further activation checks that the
    // size has not grown.
    std::vector<MenuItem*> activated;
};

TEST_F(MenuTest, ActivationNeedsPressAndReleaseOnTheSameItem) {
    // The item covers x 100 to 200 and y 100 to 150, so in2 is still inside near the top right,
    // and edge is exactly the bottom-left corner.
    const Vec2 in(150, 125), in2(190, 140), out(400, 400), edge(100, 100);
    struct Case {
        const char* what;
        std::vector<Vec2> path;
        size_t activations;
    } cases[] = {
        {"tap inside", {in, in}, 1},
        {"press inside, slide within, release inside", {in, in2, in2}, 1},
        {"on the edge counts as inside", {edge, edge}, 1},
        {"release outside", {in, out}, 0},
        {"slide out and release outside", {in, out, out}, 0},
        {"slide out and back in", {in, out, in2}, 1},
        {"press outside, release inside", {out, in}, 0},
    };
    // The cases share one item and one menu, so a press left over from one would disturb the next.
    // That is why the selection is checked after each path, including those that activate nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activated.clear();
        touch(c.path);
        EXPECT_EQ(activated.size(), c.activations);
        EXPECT_FALSE(item->isSelected());
        if (c.activations) {
            EXPECT_EQ(activated[0], item.get());
        }
    }
}

TEST_F(MenuTest, SelectedWhilePressedAndOnlyWhileOverTheItem) {
    input().dispatchTouchBegan(1, Vec2(150, 125));
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), item.get());
    // Only x changes: 500 is past the right edge at 200. The finger stays down, so coming back to
    // (120, 110) selects the item again without a new press.
    input().dispatchTouchMoved(1, Vec2(500, 125));
    EXPECT_FALSE(item->isSelected());
    input().dispatchTouchMoved(1, Vec2(120, 110));
    EXPECT_TRUE(item->isSelected());
    // The cancel comes at a point inside the item, where a normal end would have activated it.
    // This separates a cancelled touch from a release.
    input().dispatchTouchCancelled(1, Vec2(120, 110));
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, DisabledItemsAndMenusNeverActivate) {
    item->setEnabled(false);
    touch({{150, 125}, {150, 125}});
    // A direct call skips the menu's hit test, so the item has to check its own enabled flag as
    // well.
    item->activate();
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(item->isSelected());

    // Disabled while pressed: the release does nothing.
    item->setEnabled(true);
    input().dispatchTouchBegan(1, Vec2(150, 125));
    item->setEnabled(false);
    input().dispatchTouchEnded(1, Vec2(150, 125));
    EXPECT_TRUE(activated.empty());

    item->setEnabled(true);
    menu->setEnabled(false);
    touch({{150, 125}, {150, 125}});
    EXPECT_TRUE(activated.empty());
    menu->setEnabled(true);
    // With both flags back on, the same tap works. This shows that the taps before it were stopped
    // by the flags and not by a press that was never let go.
    touch({{150, 125}, {150, 125}});
    EXPECT_EQ(activated.size(), 1u);

    // A hidden item or a hidden menu takes no touches either.
    item->setVisible(false);
    touch({{150, 125}, {150, 125}});
    // The item is shown again before the menu is hidden, so the second tap tests the menu's
    // visibility alone.
    item->setVisible(true);
    menu->setVisible(false);
    touch({{150, 125}, {150, 125}});
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, TheFrontItemWinsWhereItemsOverlap) {
    // This item covers x 120 to 220 and the fixture's covers 100 to 200, so the tap at x 190 lies
    // in both. The higher z order decides, and exactly one of them is activated.
    auto front = plainItem(Vec2(170, 125));
    menu->addChild(front, 1);
    touch({{190, 125}, {190, 125}});
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], front.get());
}

// The in-level controls: one finger holds a mover while another holds the jumper.
TEST_F(MenuTest, EachFingerHoldsItsOwnItem) {
    // Covers x 550 to 650, well clear of the first item, so each finger has just one candidate.
    auto jumper = plainItem(Vec2(600, 125));
    menu->addChild(jumper);
    input().dispatchTouchBegan(1, Vec2(150, 125));
    input().dispatchTouchBegan(2, Vec2(600, 125));
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(jumper->isSelected());
    EXPECT_EQ(menu->getPressedCount(), 2u);
    // A third finger on an item already held is not taken.
    input().dispatchTouchBegan(3, Vec2(160, 130));
    EXPECT_EQ(menu->getPressedCount(), 2u);
    // Ending a touch that was never taken must not release the item that finger 1 still holds.
    input().dispatchTouchEnded(3, Vec2(160, 130));
    EXPECT_TRUE(item->isSelected());

    input().dispatchTouchMoved(2, Vec2(900, 125));  // the jump finger slides off
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(jumper->isSelected());
    input().dispatchTouchEnded(1, Vec2(150, 125));
    // Finger 2 ends at x 900, outside the jumper, so only the item under finger 1 is activated.
    // Both holds are gone afterwards.
    input().dispatchTouchEnded(2, Vec2(900, 125));
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], item.get());
    EXPECT_EQ(menu->getPressedCount(), 0u);

    // Disabling the menu lets go of everything held.
    input().dispatchTouchBegan(1, Vec2(150, 125));
    menu->setEnabled(false);
    EXPECT_FALSE(item->isSelected());
    // The finger is still over the item, but its hold was dropped when the menu was disabled, so
    // the count stays at 1.
    input().dispatchTouchEnded(1, Vec2(150, 125));
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, MenuOffsetAndScaleMoveTheTouchArea) {
    menu->setAnchorPoint(Vec2(0, 0));  // scale about the menu's origin
    menu->setPosition(Vec2(1000, 0));
    // Scaled by 2, the item covers 200 x 100 points around its new centre: x 1200 to 1400 and y
    // 200 to 300. A tap at the old place therefore misses.
    menu->setScale(2);
    touch({{150, 125}, {150, 125}});
    EXPECT_TRUE(activated.empty());
    // Item centre (150, 125) lands at 1000 + 300, 250.
    touch({{1300, 250}, {1300, 250}});
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    // Clearing the fixture's pointer drops a reference to the menu while that menu is still
    // handling the touch, so it has to stay alive until the callback returns. The new callback
    // replaces the recording one, and the null pointer checked below is the proof that it ran.
    item->setCallback([this](MenuItem*) {
        menu->removeFromParent();
        menu = nullptr;
    });
    touch({{150, 125}, {150, 125}});
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    touch({{150, 125}, {150, 125}});  // nobody listens any more
}

TEST_F(MenuTest, ToggleCyclesItsSubItemsOnActivation) {
    std::vector<int> seen;
    auto a = MenuItem::create(), b = MenuItem::create(), c = MenuItem::create();
    a->setContentSize(Size(40, 20));
    b->setContentSize(Size(60, 20));
    c->setContentSize(Size(80, 30));
    // The toggle passes itself as the sender, which the cast relies on. It moves to the next
    // sub-item before calling back, so the first activation reports 1, not 0.
    auto toggle = MenuItemToggle::create({a, b, c}, [&](MenuItem* who) {
        seen.push_back(static_cast<MenuItemToggle*>(who)->getSelectedIndex());
    });
    EXPECT_EQ(toggle->getSelectedIndex(), 0);
    EXPECT_EQ(toggle->getContentSize(), Size(40, 20));
    toggle->setPosition(Vec2(400, 300));
    menu->addChild(toggle);

    touch({{400, 300}, {400, 300}});
    // Calling activate() directly advances the index just as a tap does: four activations from 0
    // give 1, 2, 0, 1, wrapping after the third sub-item.
    toggle->activate();
    touch({{400, 300}, {400, 300}});
    touch({{400, 300}, {400, 300}});
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // The toggle shows only the selected sub-item and takes its size.
    EXPECT_EQ(toggle->getSelectedItem(), b.get());
    EXPECT_EQ(toggle->getContentSize(), Size(60, 20));
    // Only the sub-item on show is a child of the toggle. The one shown before has been detached
    // and has no parent.
    EXPECT_EQ(b->getParent(), toggle.get());
    EXPECT_EQ(a->getParent(), nullptr);

    toggle->setSelectedIndex(7);  // ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1);
    toggle->setSelectedIndex(0);
    EXPECT_EQ(seen.size(), 4u);  // setting the index is not an activation

    toggle->setEnabled(false);
    // A disabled toggle neither calls back nor advances, so the index stays at 0. The sub-item on
    // show is disabled along with it.
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0);
    EXPECT_FALSE(a->isEnabled());
}

TEST_F(MenuTest, SpriteItemShowsTheImageOfItsState) {
    auto normal = make<Node>(), pressed = make<Node>(), disabled = make<Node>();
    normal->setContentSize(Size(30, 30));
    auto sprite = MenuItemSprite::create(normal, pressed, disabled);
    // The size comes from the normal picture. Centred on (600, 100), the item spans x 585 to 615,
    // so the later move to x 700 is off it.
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    sprite->setPosition(Vec2(600, 100));
    menu->addChild(sprite);
    // Joins the names of the visible pictures, so two pictures shown at once would give a string
    // such as "normalselected" and fail the comparison.
    auto shown = [&] {
        std::string s;
        if (normal->isVisible()) s += "normal";
        if (pressed->isVisible()) s += "selected";
        if (disabled->isVisible()) s += "disabled";
        return s;
    };
    EXPECT_EQ(shown(), "normal");
    input().dispatchTouchBegan(1, Vec2(600, 100));
    EXPECT_EQ(shown(), "selected");
    input().dispatchTouchMoved(1, Vec2(700, 100));
    EXPECT_EQ(shown(), "normal");
    input().dispatchTouchEnded(1, Vec2(700, 100));
    sprite->setEnabled(false);
    EXPECT_EQ(shown(), "disabled");
    sprite->setEnabled(true);
    EXPECT_EQ(shown(), "normal");
    // A disabled item selected by its owner (not by a touch) shows the pressed picture.
    sprite->setEnabled(false);
    sprite->selected();
    EXPECT_EQ(shown(), "selected");
    sprite->unselected();
    EXPECT_EQ(shown(), "disabled");

    // Without a disabled picture the normal one stays.
    auto plain = MenuItemSprite::create(make<Node>());
    plain->setEnabled(false);
    EXPECT_TRUE(plain->getNormalImage()->isVisible());
}

TEST_F(MenuTest, LabelItemGreysWhenDisabledAndFollowsItsText) {
    auto label = Label::createWithTTF("Play", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30);
    label->setColor(Color3B{10, 200, 30});
    auto li = MenuItemLabel::create(label);
    EXPECT_EQ(li->getContentSize(), label->getContentSize());
    li->setEnabled(false);
    // The grey replaces the label's own colour while disabled. The item has to remember that
    // colour, because enabling restores (10, 200, 30) and not a default.
    EXPECT_EQ(label->getColor(), (Color3B{126, 126, 126}));
    li->setEnabled(true);
    EXPECT_EQ(label->getColor(), (Color3B{10, 200, 30}));
    float before = li->getContentSize().width;
    li->setString("Play again");
    // Only growth is checked, so the test does not depend on the exact width of the glyphs.
    EXPECT_GT(li->getContentSize().width, before);
}

TEST_F(MenuTest, FocusFlagsAndAlignment) {
    EXPECT_FALSE(item->isInFocus());
    item->focused();
    EXPECT_TRUE(item->isInFocus());
    item->unfocused();
    EXPECT_FALSE(item->isInFocus());

    auto m = Menu::create({plainItem({}), plainItem({}), plainItem({})});
    // Items are 50 high with gaps of 10, so centres are 60 apart and the column is centred on the
    // menu's origin: 60, 0, -60. The first item is on top.
    m->alignItemsVertically(10);
    auto items = m->getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->getPosition(), Vec2(0, 60));
    EXPECT_EQ(items[1]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(items[2]->getPosition(), Vec2(0, -60));
    // Widths of 100 with no gap put the centres at -100, 0 and 100, and y goes back to 0.
    m->alignItemsHorizontally(0);
    EXPECT_EQ(items[0]->getPosition(), Vec2(-100, 0));
    EXPECT_EQ(items[2]->getPosition(), Vec2(100, 0));
}

// The focus highlight: a half-grey plate 5 points beyond the item and a white 5-point frame, both
// scaled by the menu's opacity.
TEST_F(MenuTest, GoldenFocusHighlight) {
    testutil::HeadlessGL gl(96, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    auto root = make<Node>();
    auto m = Menu::create();
    root->addChild(m);
    auto picture = ColorLayer::create(Color4B{200, 40, 40, 255}, 40, 20);
    auto a = MenuItemSprite::create(picture);
    a->setPosition(Vec2(30, 40));
    a->focused();
    m->addChild(a);
    // This item has no picture, so its highlight is seen on its own, while the first item's is
    // seen together with a picture.
    auto b = MenuItem::create();
    b->setContentSize(Size(20, 10));
    b->setPosition(Vec2(70, 15));
    b->focused();
    m->addChild(b);
    m->setOpacity(255);
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*root), "menu_focus_highlight"));
    // The same tree is drawn again with just the menu's opacity changed, so the second golden
    // image isolates how that opacity reaches the highlight.
    m->setOpacity(128);
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*root), "menu_focus_highlight_half"));
}

}  // namespace

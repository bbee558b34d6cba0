/*
 * Opens the game's numbered dialogs over the main menu and works them by touch, back key and
 * controller. A test usually lets the menu settle, asks the game for a dialog, runs some frames
 * while it grows, then presses its buttons. The outcome is read from the dialog's fields, the
 * saved keys in the store and the calls recorded by the host. At most one dialog is open at a
 * time, though confirming one may lead to another, as the golden ball leads to the rating.
 */
#include "game/ui/alert_layer.h"

#include "engine/keys.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "menu_fixture.h"

namespace {

using engine::Vec2;
using game_test::MenuFixture;

class AlertTest : public MenuFixture {
  protected:
    // Two seconds also give the menu time to open a dialog of its own, as it does for an age not
    // yet chosen. Calling this again within a test shows a new menu.
    MainMenu* settledMenu() {
        show(MainMenu::scene());
        run(2.0f);
        return layer<MainMenu>();
    }
    AlertLayer* alert(int kind) { return game()->getAlert(kind); }
    // Opened and grown to full size.
    AlertLayer* open(int kind, int param = 0) {
        // The request may be refused, for instance while another dialog is open. The result is
        // then null, so tests check it before use.
        game()->showAlert(kind, param);
        run(0.3f);
        return alert(kind);
    }
    void tapAt(Vec2 p) {
        touchDown(p);
        touchUp(p);
    }
    Vec2 centre(engine::Node* n) {
        const engine::Rect r = worldBox(n);
        return Vec2(r.midX(), r.midY());
    }
};

TEST_F(AlertTest, OneDialogAtATimeAndNoneInALevel) {
    settledMenu();
    AlertLayer* exit = open(6);
    ASSERT_NE(exit, nullptr);
    // The dialog hangs from the running scene itself rather than from the menu layer.
    EXPECT_EQ(exit->getParent(), running());
    EXPECT_EQ(exit->getTag(), 1007);
    EXPECT_EQ(exit->getZOrder(), 10000);
    // A second request while one is open is dropped, not queued.
    game()->showAlert(8, 3);
    EXPECT_EQ(alert(8), nullptr);
    // The result tells whether there was anything to close, so the second call answers false.
    EXPECT_TRUE(game()->hideAllAlerts());
    EXPECT_FALSE(game()->isAnyAlert());
    EXPECT_FALSE(game()->hideAllAlerts());
    run(1.0f);
    EXPECT_EQ(alert(8), nullptr) << "the dropped request does not come back later";

    // The dialog swallows every touch: the menu under it gets none.
    open(6);
    MainMenu* m = layer<MainMenu>();
    // In NewBallDialog the same tap on a bare menu opens a dialog, so silence here is due to the
    // dialog on top.
    tap(m->twitterItem);
    EXPECT_FALSE(host.called("Tumbo.openURL Quellary_twetter"));
    game()->hideAllAlerts();

    // Never during a level.
    game()->sceneCode = 4;
    game()->showAlert(6, 0);
    EXPECT_FALSE(game()->isAnyAlert());
}

TEST_F(AlertTest, BackKeyOpensTheExitDialogAndClosesIt) {
    settledMenu();
    key(engine::kKeyBack);
    AlertLayer* exit = alert(6);
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(exit->title, nullptr);
    EXPECT_EQ(exit->title->getString(), localizedString("EXIT_GAME"));
    // Back closes the dialog without choosing "Yes", so the stage goes on.
    key(engine::kKeyBack);
    EXPECT_FALSE(game()->isAnyAlert());
    EXPECT_FALSE(engine::Stage::instance().isEnded());

    // "No" keeps the game; "Yes" ends the stage, as the host's exit does.
    AlertLayer* again = open(6);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->greenButton, nullptr);
    ASSERT_NE(again->greyButton, nullptr);
    EXPECT_EQ(again->greenButton->getTag(), AlertLayer::kTagGreen);
    EXPECT_EQ(again->greyButton->getTag(), AlertLayer::kTagGrey);
    // Green is "No" here and stands on the right; grey is "Yes" and ends the game.
    EXPECT_LT(again->greyButton->getPositionX(), again->greenButton->getPositionX());
    tap(again->greenButton);
    EXPECT_FALSE(game()->isAnyAlert());
    EXPECT_FALSE(engine::Stage::instance().isEnded());
    AlertLayer* third = open(6);
    ASSERT_NE(third, nullptr);
    tap(third->greyButton);
    EXPECT_TRUE(engine::Stage::instance().isEnded());
}

TEST_F(AlertTest, AgeDialogStoresTheAgeAndIsNotAskedAgain) {
    // The store is filled before the menu appears, because the menu reads the flag and opens the
    // age dialog itself. Starting at 98 leaves only two steps to the upper limit.
    store().setBoolForKey("Tumbo_player_age_selected", false);
    store().setIntegerForKey("Tumbo_player_age", 98);
    settledMenu();
    AlertLayer* a = alert(14);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->age, 98);
    ASSERT_NE(a->greenButton, nullptr);
    EXPECT_FALSE(a->greenButton->isVisible()) << "no confirm in touch mode before the age is touched";
    EXPECT_FALSE(a->greenButton->isEnabled());

    // Holding on the right half counts up every frame after half a second and stops at 100.
    const Vec2 right(W() / 2 + 200, H() / 2);
    touchDown(right);
    // The touch itself counts one step at once, 98 to 99. After 0.4 seconds the repeat has not
    // begun; by 1.4 seconds it has run into the limit.
    EXPECT_EQ(a->age, 99);
    run(0.4f);
    EXPECT_EQ(a->age, 99);
    run(1.0f);
    EXPECT_EQ(a->age, 100);
    EXPECT_FALSE(a->rightArrow->isVisible());
    EXPECT_TRUE(a->leftArrow->isVisible());
    touchUp(right);
    // A swipe to the left: one step per 10 points.
    const Vec2 mid(W() / 2, H() / 2);
    touchDown(mid);
    // Five moves of 11 points make 55, which is five full steps, so 100 becomes 95. Steps of 11
    // stay clear of rounding at the 10-point threshold.
    for (int i = 1; i <= 5; ++i)
        touchMove(Vec2(mid.x - 11 * i, mid.y));
    touchUp(Vec2(mid.x - 55, mid.y));
    EXPECT_EQ(a->age, 95);
    EXPECT_EQ(a->ageLabel->getString(), "95");
    EXPECT_TRUE(a->greenButton->isVisible());

    tap(a->greenButton);
    EXPECT_FALSE(game()->isAnyAlert());
    EXPECT_EQ(store().getIntegerForKey("Tumbo_player_age", 0), 95);
    EXPECT_TRUE(store().getBoolForKey("Tumbo_player_age_selected", false));
    EXPECT_TRUE(host.called("Tumbo.analyticsSendPlayerAge"));

    // A new menu reads the saved flag, so this checks the store and not just the closed dialog.
    settledMenu();
    EXPECT_EQ(alert(14), nullptr) << "answered once, asked no more";
}

TEST_F(AlertTest, TheAgeStaysBetweenThreeAndHundred) {
    settledMenu();
    AlertLayer* a = open(14);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->age, 18) << "the default";
    // 18 - 100 would be -82 and is held at 3; 3 + 200 is then held at 100. The arrow towards a
    // reached limit is hidden.
    a->updateAge(-100);
    EXPECT_EQ(a->age, 3);
    EXPECT_FALSE(a->leftArrow->isVisible());
    a->updateAge(+200);
    EXPECT_EQ(a->age, 100);
    // The step waits in this field until a frame applies it and must then be cleared, or the
    // frames within the 0.1 seconds would take off more than one year.
    a->pendingAgeStep = -1;
    run(0.1f);
    EXPECT_EQ(a->age, 99) << "a controller step is applied once";
}

TEST_F(AlertTest, NewBallDialog) {
    MainMenu* m = settledMenu();
    tap(m->twitterItem);
    AlertLayer* a = alert(8);
    ASSERT_NE(a, nullptr);
    // The parameter is the ball's number: 5 selects the name BALL_05.
    EXPECT_EQ(a->param, 5);
    ASSERT_NE(a->text, nullptr);
    EXPECT_EQ(a->text->getString(), localizedFormat("NEW_BALL_MESSAGE", localizedString("BALL_05")));
    EXPECT_EQ(a->text->getString().find('%'), std::string::npos);
    run(0.3f);
    tap(a->greenButton);
    EXPECT_FALSE(game()->isAnyAlert());
    // Confirming another ball must not set the golden ball's key; that happens below with
    // parameter 2.
    EXPECT_FALSE(store().getBoolForKey("tmbgold", false));

    // The golden ball offers the rating next.
    AlertLayer* gold = open(8, 2);
    ASSERT_NE(gold, nullptr);
    tap(gold->greenButton);
    EXPECT_TRUE(store().getBoolForKey("tmbgold", false));
    EXPECT_NE(alert(5), nullptr);
}

TEST_F(AlertTest, RatingStarsLeadToThanksOrTheStore) {
    struct Case {
        int star;  // 1..5, the star touched
        bool store;
    };
    // The store is offered from four stars up. Three and one lead to the thanks dialog, kind 13,
    // and the pair 3 and 4 pins the limit from both sides.
    for (const Case c : {Case{3, false}, Case{4, true}, Case{1, false}}) {
        settledMenu();
        // Calls from the previous case would otherwise make host.called answer true for this one.
        host.calls.clear();
        AlertLayer* r = open(5);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->greenButton->isVisible()) << "no send button before the stars are touched";
        // Nothing to send before a star is chosen.
        r->greenButton->activate();
        // The button was activated directly, without a touch, so being hidden is not what keeps
        // the dialog open: with no star chosen there is nothing to send.
        EXPECT_NE(alert(5), nullptr);
        tapAt(centre(r->stars[c.star - 1]));
        EXPECT_EQ(r->rating, c.star);
        // Touching a star selects it and those before it: star 3 selects indices 0 to 2.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r->stars[i]->isSelected(), i < c.star) << c.star << " star " << i;
        ASSERT_TRUE(r->greenButton->isVisible());
        tap(r->greenButton);
        EXPECT_EQ(alert(5), nullptr);
        EXPECT_EQ(host.called("NativeUtils.rateApp"), c.store) << c.star;
        EXPECT_EQ(alert(13) != nullptr, !c.store) << c.star;
        EXPECT_TRUE(game()->isRated());
        game()->hideAllAlerts();
        // Takes back the mark that the rating left, so the next case starts with a player who has
        // not rated.
        store().setBoolForKey("tmb_0_rated_1.3", false);
    }
}

TEST_F(AlertTest, NewsLinksOpenThePagesAndGrantTheSocialBall) {
    settledMenu();
    AlertLayer* a = open(11);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->closeButton, nullptr);
    // In this dialog both coloured buttons are links, so closing is left to closeButton.
    tap(a->greyButton);
    EXPECT_TRUE(host.called("Tumbo.openURL Quellary_twetter"));
    EXPECT_TRUE(store().getBoolForKey("tmbsocial", false));
    EXPECT_NE(alert(11), nullptr) << "the news dialog stays open";
    tap(a->greenButton);
    EXPECT_TRUE(host.called("Tumbo.openURL Quellary_facebook"));
    tap(a->closeButton);
    EXPECT_FALSE(game()->isAnyAlert());
}

TEST_F(AlertTest, WithAControllerTheFollowUpDialogComesATenthLater) {
    settledMenu();
    // Giving a menu item the focus stands for a player with a controller. Without it, as in
    // NewBallDialog, the rating opens at once.
    ASSERT_TRUE(game()->setFocus(1202));
    AlertLayer* gold = open(8, 2);
    ASSERT_NE(gold, nullptr);
    gold->confirm();
    EXPECT_FALSE(game()->isAnyAlert()) << "the confirm press must not reach the next dialog";
    run(0.2f);
    AlertLayer* rate = alert(5);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(game()->focusTag, AlertLayer::kTagGreen);
    // Three steps up from no stars give 3. Nine down stop at 1, not 0, so a controller cannot
    // return to an empty rating.
    rate->changeRateStar(+3);
    EXPECT_EQ(rate->rating, 3);
    rate->changeRateStar(-9);
    EXPECT_EQ(rate->rating, 1);
    EXPECT_TRUE(rate->stars[0]->isSelected());
    EXPECT_FALSE(rate->stars[1]->isSelected());
}

TEST_F(AlertTest, UnknownKindsAreLoggedNotShown) {
    settledMenu();
    engine::LogCapture log;
    game()->showAlert(42, 0);
    EXPECT_FALSE(game()->isAnyAlert());
    EXPECT_EQ(log.count("alert 42 not available yet"), 1);
}

TEST_F(AlertTest, ControllerFocusMovesToTheDialogAndBack) {
    settledMenu();
    ASSERT_TRUE(game()->setFocus(1202));
    AlertLayer* a = open(14);
    ASSERT_NE(a, nullptr);
    // The dialog remembers the menu's focus when it opens, moves the focus to its green button and
    // hands the old one back on closing.
    EXPECT_EQ(a->savedFocus, 1202);
    EXPECT_EQ(game()->focusTag, AlertLayer::kTagGreen);
    EXPECT_TRUE(a->greenButton->isVisible()) << "a controller confirms without touching first";
    a->confirm();
    EXPECT_FALSE(game()->isAnyAlert());
    EXPECT_TRUE(store().getBoolForKey("Tumbo_player_age_selected", false));
    EXPECT_EQ(game()->focusTag, 1202) << "the menu gets its focus back";

    // Touch players see no focus afterwards.
    game()->resetFocus();
    game()->focusTag = 0;
    AlertLayer* b = open(6);
    ASSERT_NE(b, nullptr);
    b->hide();
    // A focus of 0 means none, and it must come back as none instead of landing on a menu item.
    EXPECT_EQ(game()->focusTag, 0);
}

TEST_F(AlertTest, EveryKindFitsTheScreen) {
    settledMenu();
    for (int kind : {1, 3, 5, 6, 7, 8, 11, 12, 13, 14}) {
        AlertLayer* a = open(kind, 3);
        ASSERT_NE(a, nullptr) << kind;
        ASSERT_NE(a->greenButton, nullptr) << kind;
        EXPECT_EQ(a->greenButton->getTag(), AlertLayer::kTagGreen);
        const engine::Rect box = worldBox(a->box);
        EXPECT_GT(box.size.width, 0) << kind;
        // The half point allows for rounding when the box is scaled to the screen limits.
        EXPECT_LE(box.size.width, 0.9f * W() + 0.5f) << kind;
        EXPECT_LE(box.size.height, 0.85f * H() + 0.5f) << kind;
        EXPECT_NEAR(box.midX(), W() / 2, 0.5f) << kind;
        EXPECT_NEAR(box.midY(), H() / 2, 0.5f) << kind;
        // The buttons sit across the box, straddling its lower edge at most.
        const engine::Rect green = worldBox(a->greenButton);
        EXPECT_GE(green.minX(), box.minX()) << kind;
        EXPECT_LE(green.maxX(), box.maxX()) << kind;
        // The button's middle may not fall below the box's lower edge, so at least its upper half
        // overlaps the box; one point is allowed for rounding.
        EXPECT_GE(green.midY(), box.minY() - 1) << kind;
        for (engine::Label* l : labelsUnder(a))
            EXPECT_EQ(l->getString().find('%'), std::string::npos) << kind << ": " << l->getString();
        // Needed before the next kind, since a request made while a dialog is open is dropped.
        game()->hideAllAlerts();
    }
    // The locked ball names the achievement that unlocks it.
    AlertLayer* locked = open(7, 3);
    ASSERT_NE(locked->text, nullptr);
    EXPECT_EQ(locked->text->getString(), localizedFormat("SKIN_NEED_ACH", localizedString("ACH_0015")));
}

}  // namespace

#include "game/ui/options_menu.h"

#include <cstdio>

#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "engine/transitions.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"
#include "game/ui/credits_menu.h"
#include "game/ui/menu_util.h"
#include "game/ui/progress_menu.h"

using engine::Vec2;

namespace {
// Between a row's name and its switch.
constexpr float kHintGap = 24;
}  // namespace

engine::Ptr<engine::Scene> OptionsMenu::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::Ptr<OptionsMenu> OptionsMenu::create() {
    auto layer = engine::make<OptionsMenu>();
    layer->build();
    return layer;
}

void OptionsMenu::build() {
    setUpPage(2, kTagReturn);
    Game* game = Game::sharedGame();
    const bool arabic = game->isArabicLang();
    auto rowY = [this](int row) { return H - row * H / 7; };

    // A switch row: the item begins at W/2 and its name ends there (mirrored in Arabic).
    auto addRow = [&](engine::Ptr<engine::MenuItemToggle> item, const char* hintKey, int row, int tag) {
        const Vec2 at(W / 2, rowY(row));
        item->setPosition(at.x + (arabic ? -kHintGap / 2 : kHintGap / 2), at.y);
        item->setTag(tag);
        auto hint = hintLabel(localizedString(hintKey));
        if (arabic) {
            hint->setAnchorPoint(Vec2(0, 0.5f));
            item->setAnchorPoint(Vec2(1, 0.5f));
            hint->setPosition(at.x + kHintGap / 2, at.y);
        } else {
            hint->setPosition(at.x - kHintGap / 2, at.y);
        }
        addChild(hint, 2);
        menu->addChild(item);
        return hint;
    };

    auto music = game->createLabelButton({localizedString("OFF"), localizedString("ON")});
    music->setSelectedIndex(game->musicVolume > 0 ? 1 : 0);
    music->setCallback([this](engine::MenuItem*) { switchMusic(); });
    addRow(music, "MUSIC", 1, kTagMusic);
    musicItem = music.get();

    auto sound = game->createLabelButton({localizedString("OFF"), localizedString("ON")});
    sound->setSelectedIndex(game->soundVolume > 0 ? 1 : 0);
    sound->setCallback([this](engine::MenuItem*) { switchSound(); });
    addRow(sound, "SOUND", 2, kTagSound);
    soundItem = sound.get();

    auto controls = game->createLabelButton({localizedString("STANDART"), localizedString("INVERTED")});
    controls->setSelectedIndex(game->invertedControl ? 1 : 0);
    controls->setCallback([this](engine::MenuItem*) { switchControls(); });
    addRow(controls, "CONTROLS", 3, kTagControls);
    controlsItem = controls.get();

    auto lang = game->createLabelButton({localizedString("LANG_NAME")});
    lang->setCallback([this](engine::MenuItem*) { switchLanguage(); });
    auto langHint = addRow(lang, "LANGUAGE", 4, kTagLanguage);
    languageItem = lang.get();
    char flagName[16];
    std::snprintf(flagName, sizeof flagName, "flag_%02d", game->currentLanguage);
    auto f = menu_util::sprite(flagName);
    f->setVisible(false);
    if (arabic) {
        // The item's touch area doubles and moves right by half of it, over the flag beside the name.
        const engine::Size s = lang->getContentSize();
        lang->setContentSize(engine::Size(2 * s.width, s.height));
        lang->setPosition(lang->getPosition().x + s.width / 2, lang->getPosition().y);
        // The name stays centred in the wider area, so it still ends where its row's name begins.
        if (engine::MenuItem* shown = lang->getSelectedItem()) {
            shown->setAnchorPoint(Vec2(0.5f, 0.5f));
            shown->setPosition(s.width, s.height / 2);
        }
        f->setAnchorPoint(Vec2(0, 0.5f));
        const engine::Rect hb = langHint->getBoundingBox();
        f->setPosition(hb.maxX() + 10, langHint->getPositionY() - 6);
    } else {
        f->setAnchorPoint(Vec2(0, 0.5f));
        const engine::Rect ib = lang->getBoundingBox();
        f->setPosition(ib.maxX() + 10, lang->getPositionY() - 6);
    }
    addChild(f, 2);
    flag = f.get();

    auto progress = textItem(localizedString("PROGRESS"));
    progress->setCallback([this](engine::MenuItem*) { goProgress(); });
    progress->setPosition(W / 2, rowY(5));
    progress->setTag(kTagProgress);
    menu->addChild(progress);
    progressItem = progress.get();

    auto about = textItem(localizedString("ABOUT"));
    about->setCallback([this](engine::MenuItem*) { goAbout(); });
    about->setPosition(W / 2, rowY(6));
    about->setTag(kTagAbout);
    menu->addChild(about);
    aboutItem = about.get();

    // A TV box has no browser for the privacy page.
    if (!game->isTV) {
        auto privacy = Game::createButton("privacy", [this](engine::MenuItem*) { goPrivacy(); });
        privacy->setPosition(W - k * (60 + W * margin), k * (60 + H * margin));
        Game::extendButtonArea(privacy.get(), 1.5f, 1.5f);
        privacy->setTag(kTagPrivacy);
        menu->addChild(privacy);
        privacyItem = privacy.get();
    }

    game->defaultFocus(2, this);
}

void OptionsMenu::goBack() {
    leaveTo(menu_pages::mainMenuFromTop());
}

void OptionsMenu::switchMusic() {
    Game* game = Game::sharedGame();
    game->click();
    game->setMusicVolume(float(musicItem->getSelectedIndex()));
}

void OptionsMenu::switchSound() {
    Game* game = Game::sharedGame();
    game->setSoundVolume(float(soundItem->getSelectedIndex()));
    // After the change, so that switching the sound on is heard.
    game->click();
}

void OptionsMenu::switchControls() {
    Game* game = Game::sharedGame();
    game->click();
    game->setInvertedControl(controlsItem->getSelectedIndex() == 1);
}

void OptionsMenu::switchLanguage() {
    if (leaving) return;
    Game* game = Game::sharedGame();
    game->click();
    const bool back = game->languageStepBack;
    game->languageStepBack = false;
    game->setCurrentLanguage(nextLanguageNumber(game->currentLanguage, back));
    purgeLocalizedStrings();
    engine::log("language = %d", game->currentLanguage);
    leaveTo(engine::TransitionFade::create(0.5f, OptionsMenu::scene()));
}

void OptionsMenu::goProgress() {
    if (leaving) return;
    Game::sharedGame()->click();
    leaveTo(menu_pages::flipTo(ProgressMenu::scene()));
}

void OptionsMenu::goAbout() {
    if (leaving) return;
    Game::sharedGame()->click();
    leaveTo(menu_pages::flipTo(CreditsMenu::scene()));
}

void OptionsMenu::goPrivacy() {
    Game::sharedGame()->click();
    NativeUtils::openURL("Quellary_policy");
}

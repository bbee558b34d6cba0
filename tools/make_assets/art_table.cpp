#include "tools/make_assets/art_table.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace tools {

std::string numberedFrame(const std::string& base, int n) {
    // Sixteen bytes hold the underscore, any int and the terminator. Four digits is a minimum
    // width, not a limit: 7 gives "_0007" and 12345 gives "_12345".
    char buf[16];
    std::snprintf(buf, sizeof buf, "_%04d", n);
    return base + buf;
}

// Splits the list at commas and turns each item into numbers, collecting them in out. "1, 3-5, 4"
// gives 1, 3, 4, 5: the second 4 is dropped and the order of first appearance is kept. Spaces need
// no trimming because atoi skips leading blanks and stops at trailing ones.
std::vector<int> frameNumbers(const std::string& list) {
    std::vector<int> out;
    std::set<int> seen;
    // Every number goes through here, so the two rules hold for all item forms: negative numbers
    // are ignored, and the set lets a number into out only the first time.
    auto add = [&](int n) {
        if (n >= 0 && seen.insert(n).second) out.push_back(n);
    };
    std::string item;
    // Interprets the item gathered so far and clears it for the next one. An item holding both '-'
    // and '=' matches none of the branches and adds nothing.
    auto flush = [&] {
        auto dash = item.find('-');
        auto eq = item.find('=');
        if (dash != std::string::npos && eq == std::string::npos) {
            // A minus sign is read as the range dash, so negative numbers cannot be written in a
            // list. The loop counts towards b from either side, both ends included: "5-3" gives 5,
            // 4, 3.
            int a = std::atoi(item.substr(0, dash).c_str()), b = std::atoi(item.substr(dash + 1).c_str());
            for (int k = a; a <= b ? k <= b : k >= b; k += a <= b ? 1 : -1)
                add(k);
        } else if (eq != std::string::npos && dash == std::string::npos) {
            // The repeat count only decides whether the frame is used at all: "3=7" adds 7 once,
            // and "0=7" adds nothing. Playing a frame several times still needs only one picture
            // of it.
            if (std::atoi(item.substr(0, eq).c_str()) > 0) add(std::atoi(item.substr(eq + 1).c_str()));
        } else if (dash == std::string::npos) {
            // atoi answers 0 for an item without digits, so an empty item, as left by a doubled or
            // trailing comma, adds frame 0.
            add(std::atoi(item.c_str()));
        }
        item.clear();
    };
    // The added comma makes the last item end like the others; without it the text after the final
    // comma would never be flushed.
    for (char c : list + ",") {
        if (c == ',')
            flush();
        else
            item += c;
    }
    return out;
}

// The names made here are the full frame names. A row "light" with "1-3" gives light_0001,
// light_0002 and light_0003, paired with 1, 2 and 3, while "door" with an empty list gives just
// "door".
std::vector<std::pair<std::string, int>> rowFrames(const ArtRow& row) {
    std::vector<std::pair<std::string, int>> out;
    // The empty list has to be caught before frameNumbers sees it, since that would read it as one
    // item of value 0 and the frame would be called "door_0000".
    if (row.frames.empty()) {
        out.emplace_back(row.name, 1);
        return out;
    }
    for (int n : frameNumbers(row.frames))
        out.emplace_back(numberedFrame(row.name, n), n);
    return out;
}

namespace {

// The idle ("look") and anger lists every enemy box shares, plus the drowned, hurt and dying frames.
const char* kBoxFrames = "1, 5-10, 28-30, 39-45, 77-83, 106, 123-130, 132-146";

std::vector<ArtRow> buildTable() {
    std::vector<ArtRow> t;
    auto add = [&](const std::string& atlas, const std::string& name, const std::string& frames, int w, int h,
                   Paint p, int variant = 0) {
        t.push_back({atlas, name, frames, w, h, p, variant});
    };
    char buf[64];

    // Balls: one atlas per skin, frame prefix "player_%02d". The frames are those of the faces the
    // ball plays (smile, blink, water, pain, sad, screw, afraid) plus 123, the stuck face. 64x97: the
    // ball is the lower 64x64 so the sprite's anchor (0.5, 0.3292) is its centre.
    for (int skin = 1; skin <= 8; ++skin) {
        std::snprintf(buf, sizeof buf, "Player_%02d", skin);
        std::string atlas = buf;
        std::snprintf(buf, sizeof buf, "player_%02d", skin);
        add(atlas, buf, "1, 3-7, 20, 40-41, 45, 90-95, 118-123, 134-142, 147-150, 194-196", 64, 97,
            Paint::Ball, skin);
    }

    // Shared level pieces ("Level" is loaded in every level).
    add("Level", "player", "68-89, 201-222", 64, 97, Paint::PlayerShared);  // ball dying, ball burnt
    add("Level", "checkFlag", "1-32", 48, 36, Paint::Flag);                 // checkpoint flag, "flag_wave"
    add("Level", "checkStick", "", 8, 84, Paint::Stick);
    add("Level", "star", "", 48, 48, Paint::Star);      // stars to collect, and the one flying to the HUD
    add("Level", "bullet", "", 16, 16, Paint::Bullet);  // emitters' and the boss's bullets (8 pt radius)
    // Buttons and pressers: plain and hold buttons facing either way, hold buttons' three lamps.
    add("Level", "buttonLeft", "", 80, 28, Paint::FloorButton, 0);
    add("Level", "buttonRight", "", 80, 28, Paint::FloorButton, 1);
    add("Level", "buttonHoldLeft", "", 80, 28, Paint::FloorButton, 2);
    add("Level", "buttonHoldRight", "", 80, 28, Paint::FloorButton, 3);
    add("Level", "light", "1-3", 16, 16, Paint::Lamp);
    add("Level", "bigButton", "", 96, 32, Paint::BigButton);
    add("Level", "door", "", 32, 160, Paint::Door);
    add("Level", "press", "", 96, 48, Paint::Press);
    add("Level", "pressPatch", "", 96, 16, Paint::PressPatch);
    add("Level", "pressBase", "", 128, 32, Paint::PressBase);
    add("Level", "steelPlank", "", 192, 24, Paint::SteelPlank);  // trolleys and planks (steel landing sound)
    add("Level", "conveer", "", 512, 24, Paint::Belt);           // conveyor belt, repeats every 118 points
    add("Level", "conveerWheel", "", 24, 24, Paint::Wheel, 0);
    add("Level", "smallWheel", "", 48, 48, Paint::Wheel, 1);
    add("Level", "bigWheel", "", 96, 96, Paint::Wheel, 2);
    // Lasers: turret and barrel, wheel, switches, barrier emitters and their sparks.
    add("Level", "turrel", "", 64, 64, Paint::Turret);
    add("Level", "barrel", "", 16, 144, Paint::Barrel);  // pinned at its centre, 72 points long
    add("Level", "turrelWheel", "", 96, 96, Paint::Wheel, 3);
    add("Level", "laserOff", "", 48, 48, Paint::LaserSwitch, 0);
    add("Level", "laserOffTimer", "", 48, 48, Paint::LaserSwitch, 1);
    add("Level", "laserEmitter", "", 48, 32, Paint::LaserEmitter, 0);
    add("Level", "laserEmitterLeft", "", 48, 32, Paint::LaserEmitter, 1);
    add("Level", "splashEmitter", "1-4", 48, 48, Paint::SplashEmitter);
    add("Level", "splashRound", "1-4", 48, 48, Paint::SplashRound);
    add("Level", "laserSplash", "1-4", 32, 32, Paint::LaserSplash);  // where a beam hits
    // Hazards and moving platforms.
    add("Level", "blade", "", 96, 96, Paint::Blade);
    add("Level", "emitter", "1-2", 48, 48, Paint::GunEmitter);  // "emitter_fire"
    add("Level", "decor_2", "1-2", 24, 24, Paint::DecorLight);  // lights on moving platforms, volume-4 decor
    add("Level", "beam", "", 192, 32, Paint::Beam);
    add("Level", "chain", "", 16, 32, Paint::Chain);  // volume-3 chain links
    add("Level", "sphere", "", 64, 64, Paint::Sphere);
    // Volume 4: arrow pads, gravitons, teleports.
    add("Level", "speedUp", "1-4", 96, 48, Paint::SpeedUp);
    add("Level", "gravity", "1-4", 64, 64, Paint::Gravity);
    add("Level", "teleportOut", "", 96, 128, Paint::Teleport, 0);
    add("Level", "teleportIn", "", 96, 128, Paint::Teleport, 1);
    // Volume 5: key doors, their locks and keys (door graphics by key number, two long doors).
    for (int k = 0; k <= 5; ++k) {
        std::snprintf(buf, sizeof buf, "door%d", k);
        add("Level", buf, "", 48, 192, Paint::KeyDoor, k);
        std::snprintf(buf, sizeof buf, "lock%d", k);
        add("Level", buf, "", 40, 40, Paint::Lock, k);
        std::snprintf(buf, sizeof buf, "key%d", k);
        add("Level", buf, "", 40, 40, Paint::Key, k);
    }
    add("Level", "door1Long", "", 48, 288, Paint::KeyDoor, 1);
    add("Level", "door1Middle", "", 48, 240, Paint::KeyDoor, 1);
    // Pieces the level scripts show by graphics name in many levels.
    add("Level", "laminaria", "", 48, 160, Paint::Weed);
    add("Level", "waterHide1", "", 160, 96, Paint::WaterHide, 0);
    add("Level", "waterHide2", "", 160, 96, Paint::WaterHide, 1);
    add("Level", "line", "", 2040, 12, Paint::WaterLine);
    add("Level", "bossLabel", "", 192, 64, Paint::Sign, 0);
    add("Level", "exitLabel", "", 192, 64, Paint::Sign, 1);
    add("Level", "arrow13", "", 96, 64, Paint::Arrow);
    add("Level", "steelWheel", "", 96, 96, Paint::Wheel, 4);
    add("Level", "steelCargo", "", 192, 96, Paint::Cargo, 0);
    add("Level", "thornCargo", "", 192, 96, Paint::Cargo, 1);
    add("Level", "frontCargo", "", 192, 96, Paint::Cargo, 2);
    add("Level", "cabine1", "", 160, 160, Paint::Cabin);
    add("Level", "fonar", "1-14", 48, 64, Paint::Lantern);  // level 44's lamps, "fonarShow"
    add("Level", "swingBase", "", 64, 64, Paint::Swing);

    // Enemy boxes, one atlas per kind (64x64 boxes).
    add("RollBox", "rollBox", kBoxFrames, 64, 64, Paint::Box, kRollBox);
    add("NinjaBox", "ninjaBox", kBoxFrames, 64, 64, Paint::Box, kNinjaBox);
    add("TaranBox", "taranBox", std::string(kBoxFrames) + ", 147-155", 64, 64, Paint::Box, kTaranBox);
    add("BombBox", "bombBox", "0-1, 5-10, 28-30, 39-45, 77-83, 106, 123-130, 132-152", 64, 64, Paint::Box,
        kBombBox);
    add("AlienBox", "alienBox", kBoxFrames, 64, 64, Paint::Box, kAlienBox);
    add("AlienBox", "electric", "1-33", 112, 112, Paint::Electric);  // the alien's aura
    add("BoomBox", "boomBox", "1, 5-45, 77-83, 106, 123-130, 132-146", 64, 64, Paint::Box, kBoomBox);
    add("BoomBox", "boomThorn", "", 16, 16, Paint::Thorn);

    // Bosses: "boss%d_%s" state animations of 160x160.
    for (int b = 1; b <= 5; ++b) {
        std::snprintf(buf, sizeof buf, "Boss_%d", b);
        std::string atlas = buf;
        auto state = [&](const char* s, const char* frames, int idx) {
            std::snprintf(buf, sizeof buf, "boss%d_%s", b, s);
            add(atlas, buf, frames, 160, 160, Paint::Boss, b * 10 + idx);
        };
        state("base", "1-6", 0);
        if (b == 3)
            state("static", "1-10", 1);
        else if (b != 5)
            state("static", "1-6", 1);
        state("angry", b == 3 ? "1-12" : b == 5 ? "1-13" : "1-6", 2);
        if (b != 5) state("tired", "10-19", 3);
        state("pine", b == 3 || b == 5 ? "1-11" : "1-21", 4);
    }
    add("Boss_5", "stone", "", 48, 48, Paint::Stone);
    add("Boss_5", "cage", "", 160, 160, Paint::Cage);
    add("Boss_5", "dangerStones", "", 96, 48, Paint::DangerStones);
    add("Boss_5", "player_girl", "2, 35-38, 67-69, 82-84, 111-113", 64, 97, Paint::Girl);

    // In-level HUD ("Achievements" is loaded by the HUD): hearts, score bar, medals, achievement
    // icons, the pause menu's and the touch controls' buttons (frames 1 normal, 3 pressed, 4 disabled).
    add("Achievements", "heart", "1-2", 44, 40, Paint::Heart, 0);
    add("Achievements", "blackHeart", "1-2", 44, 40, Paint::Heart, 1);
    add("Achievements", "bar", "", 300, 40, Paint::Bar);
    add("Achievements", "grink", "", 284, 22, Paint::Grink);
    add("Achievements", "medal", "1-3", 48, 48, Paint::Medal);
    add("Achievements", "watch", "1-3", 48, 48, Paint::Watch);
    add("Achievements", "ach", "1-80", 48, 48, Paint::AchIcon);
    const struct {
        const char* name;
        int icon, size;
    } hudButtons[] = {{"pause", kIconPause, 72},        {"resume", kIconResume, 128},
                      {"reset", kIconReset, 128},       {"soundOn", kIconSoundOn, 128},
                      {"soundOff", kIconSoundOff, 128}, {"exit", kIconExit, 128},
                      {"mover", kIconMover, 128},       {"jumper", kIconJumper, 128}};
    for (const auto& b : hudButtons)
        add("Achievements", b.name, "1, 3, 4", b.size, b.size, Paint::UiButton, b.icon);

    // Volume decor.
    add("Volume_01", "fern", "", 96, 96, Paint::Bush, 1);
    add("Volume_02", "bush", "", 160, 96, Paint::Bush, 0);
    add("Volume_02", "mush1", "", 96, 112, Paint::Mushroom, 1);
    add("Volume_02", "mush2", "", 64, 72, Paint::Mushroom, 0);
    add("Volume_02", "grass", "", 320, 64, Paint::Grass);
    add("Volume_02", "land1", "", 1024, 256, Paint::LandStrip, 0);
    add("Volume_02", "land1a", "", 1024, 256, Paint::LandStrip, 1);
    add("Volume_02a", "stump", "", 96, 64, Paint::Decor, 9);
    add("Volume_03", "gearDecor", "", 96, 96, Paint::Wheel, 5);
    add("Volume_04", "decor_1", "1-8", 64, 64, Paint::Decor, 1);
    add("Volume_04", "decor_3", "1-9", 64, 64, Paint::Decor, 3);
    add("Volume_04", "decor_4", "1-11", 64, 64, Paint::Decor, 4);
    add("Volume_04", "decor_5", "", 96, 96, Paint::Decor, 5);
    add("Volume_05", "back5", "", 256, 256, Paint::CaveTile);
    add("Volume_05", "bat", "1-4", 64, 48, Paint::Bat);
    add("Volume_05", "thorn", "", 64, 32, Paint::DangerStones);  // deadly thorns of the caves
    // Backgrounds of volumes 1 to 4: far and near pictures (volume 4 shows only the far one).
    for (int v = 1; v <= 4; ++v) {
        std::snprintf(buf, sizeof buf, "Back_%02d", v);
        add(buf, "back1", "", 1280, 720, Paint::BackFar, v);
        if (v != 4) add(buf, "back2", "", 1280, 296, Paint::BackNear, v);
    }
    add("LevelGrad", "levelGrad", "", 64, 256, Paint::Gradient);

    // Menus. "MenuBack": the pictures behind the main menu and the option scenes.
    add("MenuBack", "back", "", 1024, 768, Paint::MenuBack, 0);
    add("MenuBack", "back0", "", 1024, 768, Paint::MenuBack, 1);
    add("Menu", "label", "", 600, 220, Paint::Logo);
    add("Menu", "red", "", 240, 300, Paint::Character, 0);
    add("Menu", "black", "", 240, 300, Paint::Character, 1);
    add("Menu", "merchRound", "", 180, 180, Paint::MerchBadge);
    for (int b = 1; b <= 8; ++b) {
        std::snprintf(buf, sizeof buf, "character_%02d", b);
        add("Menu", buf, "", 128, 128, Paint::Ball, 100 + b);
    }
    for (int l = 0; l <= 20; ++l) {
        std::snprintf(buf, sizeof buf, "flag_%02d", l);
        add("Menu", buf, "", 48, 32, Paint::LangFlag, l);
    }
    for (int m = 1; m <= 5; ++m) {
        std::snprintf(buf, sizeof buf, "mood_%d", m);
        add("Menu", buf, "", 160, 160, Paint::Mood, m);
    }
    add("Menu", "Quellary_Logo", "", 360, 120, Paint::StudioLogo);
    add("Menu", "box2d", "", 200, 80, Paint::SmallLogo, 0);
    add("Menu", "engineLogo", "", 200, 80, Paint::SmallLogo, 1);
    add("Menu", "circle", "", 150, 150, Paint::Ring);
    add("Menu", "shirts", "", 300, 200, Paint::Shirts);
    add("Menu", "pressArraw", "", 48, 48, Paint::PressArrow);
    const struct {
        const char* name;
        int icon, size;
    } menuButtons[] = {
        {"play", kIconPlay, 200},         {"mask", kIconMask, 140},       {"time", kIconTime, 140},
        {"more", kIconMore, 100},         {"options", kIconOptions, 100}, {"twetter", kIconTwitter, 100},
        {"facebook", kIconFacebook, 100}, {"return", kIconReturn, 100},   {"arrow", kIconArrow, 100},
        {"close", kIconClose, 72},        {"privacy", kIconPrivacy, 100}, {"star", kIconStar, 100}};
    for (const auto& b : menuButtons)
        add("MenuButtons", b.name, "1, 3, 4", b.size, b.size, Paint::UiButton, b.icon);
    // 9-slice pictures of the dialogs.
    add("MenuButtonsGrad", "alertDialog", "", 200, 200, Paint::Panel, 0);
    add("MenuButtonsGrad", "greenBut", "", 120, 80, Paint::Panel, 1);
    add("MenuButtonsGrad", "greyBut", "", 120, 80, Paint::Panel, 2);
    // Level selection: parallax decor, dungeon overlay, level buttons, page marker, cups, medals.
    add("Select", "space", "", 512, 768, Paint::Space);
    add("Select", "moon", "", 140, 140, Paint::Moon);
    add("Select", "factory", "", 512, 260, Paint::Factory);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(buf, sizeof buf, "treeL%d", i);
        add("Select", buf, "", 220, 520, Paint::Tree, i);
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(buf, sizeof buf, "treeR%d", i);
        add("Select", buf, "", 220, 520, Paint::Tree, 10 + i);
    }
    add("Select", "grass", "", 512, 120, Paint::MenuGrass);
    add("Select", "bush", "", 220, 120, Paint::Bush, 2);
    add("Select", "menuBack5", "", 256, 256, Paint::DungeonTile);
    add("Select", "circleGrad", "", 256, 256, Paint::CircleGrad);
    add("Select", "menuBackStone", "", 200, 120, Paint::BackStone);
    add("Select", "menuSkull", "", 120, 100, Paint::Skull);
    add("Select", "menuGround", "", 128, 64, Paint::MenuGround);
    add("Select", "menuChain", "", 24, 96, Paint::MenuChain);
    add("Select", "menuSpiderNetA", "", 128, 128, Paint::SpiderNet, 0);
    add("Select", "menuSpiderNetB", "", 128, 128, Paint::SpiderNet, 1);
    add("Select", "levBtn1", "", 120, 120, Paint::LevelButton, 0);
    add("Select", "levBtn2", "", 120, 120, Paint::LevelButton, 1);
    add("Select", "tee0", "", 24, 24, Paint::PageDot, 0);
    add("Select", "tee1", "", 24, 24, Paint::PageDot, 1);
    add("Select", "timeCup_GP", "", 100, 100, Paint::Cup, 1);
    add("Select", "achCup_GP", "", 100, 100, Paint::Cup, 0);
    add("Select", "medal", "1-3", 48, 48, Paint::Medal);
    add("Select", "watch", "1-3", 48, 48, Paint::Watch);
    return t;
}

}  // namespace

// The static is built on the first call, and C++ guarantees that happens once even if several
// threads arrive together. The vector is const and lives until the program ends, so callers may
// keep references to its rows.
const std::vector<ArtRow>& artTable() {
    static const std::vector<ArtRow> table = buildTable();
    return table;
}

// Derived from the rows, so a new atlas appears here as soon as one row names it. An atlas used by
// many rows is listed once, at the place of its first row: the list opens with Player_01 to
// Player_08, then Level.
const std::vector<std::string>& sharedAtlasNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        std::set<std::string> seen;
        for (const ArtRow& r : artTable())
            if (seen.insert(r.atlas).second) n.push_back(r.atlas);
        return n;
    }();
    return names;
}

}  // namespace tools

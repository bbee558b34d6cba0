#pragma once
// The table of the game's shared art: which atlas holds which frames, at what size, drawn how.
// Level art (the pieces of each level) is not listed here: it is drawn from the level files.
// This file depends only on the standard library, so the pipeline tests compile it too and check
// the generated atlases against it.

#include <string>
#include <vector>

namespace tools {

// How a frame is drawn; the painter gets the row's variant and the frame's number.
enum class Paint {
    Ball,
    PlayerShared,
    Girl,
    Box,
    Boss,
    Electric,
    LaserSplash,
    Thorn,
    Bullet,
    Stone,
    Cage,
    DangerStones,
    Flag,
    Stick,
    Star,
    FloorButton,
    Lamp,
    BigButton,
    Door,
    Press,
    PressPatch,
    PressBase,
    SteelPlank,
    Belt,
    Wheel,
    Turret,
    Barrel,
    LaserSwitch,
    LaserEmitter,
    SplashEmitter,
    SplashRound,
    Blade,
    GunEmitter,
    DecorLight,
    Beam,
    Chain,
    Sphere,
    SpeedUp,
    Gravity,
    Teleport,
    KeyDoor,
    Lock,
    Key,
    Weed,
    WaterHide,
    WaterLine,
    Sign,
    Arrow,
    Cargo,
    Cabin,
    Lantern,
    Swing,
    Heart,
    Bar,
    Grink,
    Medal,
    Watch,
    AchIcon,
    UiButton,
    Bush,
    Mushroom,
    Grass,
    LandStrip,
    CaveTile,
    Bat,
    Decor,
    BackFar,
    BackNear,
    Gradient,
    Logo,
    Character,
    MerchBadge,
    LangFlag,
    StudioLogo,
    SmallLogo,
    Ring,
    Shirts,
    Mood,
    PressArrow,
    Panel,
    LevelButton,
    PageDot,
    Cup,
    Space,
    Moon,
    Factory,
    Tree,
    MenuGrass,
    DungeonTile,
    CircleGrad,
    BackStone,
    Skull,
    MenuGround,
    MenuChain,
    SpiderNet,
    MenuBack,
    Plain,
};

// Icons of the round buttons (variant of Paint::UiButton).
enum Icon {
    kIconPlay,
    kIconMask,
    kIconTime,
    kIconMore,
    kIconOptions,
    kIconTwitter,
    kIconFacebook,
    kIconReturn,
    kIconArrow,
    kIconClose,
    kIconPrivacy,
    kIconStar,
    kIconPause,
    kIconResume,
    kIconReset,
    kIconSoundOn,
    kIconSoundOff,
    kIconExit,
    kIconMover,
    kIconJumper,
};

// Kinds of enemy box (variant of Paint::Box).
enum BoxKind { kRollBox, kNinjaBox, kTaranBox, kBombBox, kAlienBox, kBoomBox };

struct ArtRow {
    std::string atlas;
    std::string name;    // the frame name, or the base of numbered frames "%s_%04d"
    std::string frames;  // empty: one frame called `name`; else a frame list ("1, 3-7") of numbers
    int w = 0, h = 0;
    Paint paint = Paint::Plain;
    int variant = 0;
};

const std::vector<ArtRow>& artTable();

// Every shared atlas the game loads by name (the ones without a row get a placeholder frame).
const std::vector<std::string>& sharedAtlasNames();

// Numbers of a frame list: "a", "a-b" (either way), "n=k" (k n times), as the animations read them.
// Duplicates are kept once, in first-seen order.
std::vector<int> frameNumbers(const std::string& list);

// "%s_%04d".
std::string numberedFrame(const std::string& base, int n);

// The frames of a row: (frame name, number); a single frame has number 1.
std::vector<std::pair<std::string, int>> rowFrames(const ArtRow& row);

}  // namespace tools

#pragma once
// The numbers the game's scenes, dialogs and menus are known by, named once. They are ints on purpose: the
// scene code is stored in the session and compared across the code, dialog kinds travel through the host
// bridge, and focus tags are computed on a grid (scene x 1000 + row x 100 + column).

namespace scene {
constexpr int kLoading = 0;
constexpr int kMainMenu = 1;
constexpr int kOptions = 2;
constexpr int kLevelSelection = 3;
constexpr int kLevel = 4;
constexpr int kStoryVideo = 5;
constexpr int kProgress = 6;
constexpr int kCredits = 7;
constexpr int kSkins = 8;
}  // namespace scene

namespace dialog {
constexpr int kEraseProgress = 1;
constexpr int kCloudSave = 3;
constexpr int kRating = 5;
constexpr int kExit = 6;
constexpr int kLockedBall = 7;
constexpr int kNewBall = 8;
constexpr int kNews = 11;
constexpr int kShop = 12;
constexpr int kThanks = 13;
constexpr int kAge = 14;
// Kinds 1 to 16 are dialogs; a dialog of kind k is the running scene's child tagged kTagBase + k.
constexpr int kFirst = 1;
constexpr int kLast = 16;
constexpr int kTagBase = 1001;
constexpr int kZ = 10000;
}  // namespace dialog

namespace focus {
// A menu item's tag on the focus grid.
constexpr int tag(int sceneCode, int row, int column) {
    return sceneCode * 1000 + row * 100 + column;
}
// Inside a dialog.
constexpr int kDialogClose = 9102;
constexpr int kDialogGrey = 9201;
constexpr int kDialogGreen = 9202;
constexpr int kRatingStarFirst = 9400;
constexpr int kRatingStarLast = 9404;
constexpr int kRatingFace = 9900;
constexpr int kAgeLabel = 9901;
constexpr int kAgeLeft = 9902;
constexpr int kAgeRight = 9903;
// The level buttons of the level selection: 3000 + index on the page.
constexpr int kLevelButtonBase = 3000;
}  // namespace focus

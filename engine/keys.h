#pragma once
// Key codes are the Android key event codes, as ints, so the host shells can pass theirs through.

namespace engine {

constexpr int kKeyBack = 4;
constexpr int kKeyDpadUp = 19;
constexpr int kKeyDpadDown = 20;
constexpr int kKeyDpadLeft = 21;
constexpr int kKeyDpadRight = 22;
constexpr int kKeyDpadCenter = 23;
constexpr int kKeySpace = 62;
constexpr int kKeyEnter = 66;
constexpr int kKeyEscape = 111;
constexpr int kKeyMenu = 82;
constexpr int kKeyButtonA = 96;
constexpr int kKeyButtonB = 97;
constexpr int kKeyButtonX = 99;
constexpr int kKeyButtonY = 100;
constexpr int kKeyButtonL1 = 102;
constexpr int kKeyButtonR1 = 103;
constexpr int kKeyButtonStart = 108;
constexpr int kKeyButtonSelect = 109;

}  // namespace engine

#pragma once
// Frame lists: the short texts "1, 3-7, 26=20, 7-3" that say which numbered frames "%s_%04d" of one base
// name an animation shows, one frame per 1/30 s. Items are separated by commas:
//   k      frame k
//   a-b    frames a to b, counting down when b < a
//   n=k    frame k, n times
//   an item with both '-' and '=' adds nothing; an empty item adds frame 0.
// Numbers read like atoi (leading blanks, stop at the first non-digit), saturating instead of overflowing.

#include <string>
#include <string_view>
#include <vector>

// Length of one frame unit: 1/30 s.
constexpr float kFrameDelay = 1.0f / 30.0f;
// Loop count that plays an animation for ever.
constexpr unsigned kAnimationForever = 32767;
// Most frames one list may name (over two minutes at 30 per second). A list such as "1-100000" or
// "99999=1" is cut here, with a log line, instead of allocating without bound.
constexpr size_t kMaxFrameListFrames = 4096;
// Largest frame number kept; bigger numbers read as this (frame names have four digits anyway).
constexpr int kMaxFrameNumber = 999999;

// The frame numbers the list names, in order. truncated (if given) tells whether kMaxFrameListFrames cut it.
std::vector<int> parseFrameList(std::string_view list, bool* truncated = nullptr);

// "%s_%04d": frameName("checkFlag", 7) is "checkFlag_0007".
std::string frameName(const std::string& base, int number);

// The tag of a running animation: the sum of the name's bytes as unsigned values (0 for an empty name), so
// "ab" and "ba" share a tag.
int animationHash(std::string_view name);

/*
 * Expands a compact text list into frame numbers, and builds frame names and a simple checksum of
 * a name. Items are split at commas and read in order: "1-3,5,2=7" gives 1, 2, 3, 5, 7, 7.
 */
#include "game/level/frame_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/log.h"

namespace {

// atoi over [pos, end): leading blanks, an optional sign, digits; saturates at kMaxFrameNumber. The list's
// own '-' separates items, so a sign only shows up after '=' ("2=-3") and is read as atoi would.
int readNumber(std::string_view s, size_t pos, size_t end) {
    while (pos < end && std::isspace(static_cast<unsigned char>(s[pos])))
        ++pos;
    bool negative = false;
    if (pos < end && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    long long v = 0;
    while (pos < end && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        v = v * 10 + (s[pos++] - '0');
        // Clamping inside the loop keeps v from overflowing however many digits follow.
        if (v > kMaxFrameNumber) v = kMaxFrameNumber;
    }
    return negative ? -int(v) : int(v);
}

}  // namespace

std::vector<int> parseFrameList(std::string_view list, bool* truncated) {
    std::vector<int> frames;
    bool cut = false;
    // False tells the loops to stop. A list of exactly the maximum length is not marked as cut;
    // only one more frame does that.
    auto add = [&](int k) {
        if (frames.size() >= kMaxFrameListFrames) {
            cut = true;
            return false;
        }
        frames.push_back(k);
        return true;
    };

    // The list reads as if a comma closed it.
    const size_t n = list.size() + 1;
    // One past the end reads as a comma, so the last item takes the same path as the others. An
    // empty list thus gives a single frame 0.
    auto at = [&](size_t i) { return i < list.size() ? list[i] : ','; };
    size_t itemStart = 0;
    size_t signPos = 0, firstSign = 0;
    bool minus = false, equals = false;
    for (size_t i = 0; i < n && !cut; ++i) {
        const char c = at(i);
        if (c == '-' || c == '=') {
            if (!minus && !equals) firstSign = i;
            (c == '-' ? minus : equals) = true;
            signPos = i;
            continue;
        }
        if (c != ',') continue;
        // The number before the item's first sign (or the whole item).
        const int first = readNumber(list, itemStart, std::min(minus || equals ? firstSign : i, list.size()));
        if (minus && equals) {
            // names nothing
        } else if (minus) {
            // Ranges run either way: "5-3" gives 5, 4, 3. The end is tested after adding, so "4-4"
            // gives one frame.
            const int last = readNumber(list, signPos + 1, std::min(i, list.size()));
            const int step = last >= first ? 1 : -1;
            for (int k = first;; k += step) {
                if (!add(k) || k == last) break;
            }
        } else if (equals) {
            // The count comes first: "3=7" gives 7 three times, and a count of 0 gives nothing.
            const int frame = readNumber(list, signPos + 1, std::min(i, list.size()));
            for (int r = 0; r < first; ++r)
                if (!add(frame)) break;
        } else {
            add(first);
        }
        itemStart = i + 1;
        minus = equals = false;
    }
    if (cut) {
        // A string_view need not end in a zero byte, so the length is passed, at most 80
        // characters.
        engine::log("frame list \"%.*s\" names more than %zu frames; cut there",
                    int(std::min<size_t>(list.size(), 80)), list.data(), kMaxFrameListFrames);
    }
    if (truncated) *truncated = cut;
    return frames;
}

std::string frameName(const std::string& base, int number) {
    char digits[16];
    // Four digits is a minimum: 7 gives "_0007" and 12345 gives "_12345".
    std::snprintf(digits, sizeof digits, "_%04d", number);
    return base + digits;
}

// Letter order does not count: "ab" and "ba" both give 195.
int animationHash(std::string_view name) {
    unsigned sum = 0;
    for (char c : name)
        sum += static_cast<unsigned char>(c);
    return int(sum);
}

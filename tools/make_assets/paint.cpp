#include "tools/make_assets/paint.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Angles follow cairo's convention: they grow from the positive x axis towards positive y, which
// points down here. So -kPi / 2 is straight up, an arc from 0 to kPi is the lower half of a
// circle, and one from kPi to 2 * kPi is the upper half.
constexpr double kPi = 3.14159265358979323846;
// The outline colour shared by fillAndOutline, drawText and the facial features. The ledges in
// level_art.cpp repeat the same three numbers as a literal, so a new ink colour has to be set in
// both places to keep level pieces matching the sprites.
const Rgb kInk = {0.17, 0.17, 0.19};
const Rgb kWhite = {1, 1, 1};

// Straight per-channel blend: t = 0 gives a, t = 1 gives b. Nothing is clamped, so callers keep t
// within 0 to 1; outside that range the channels run past the two colours.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Scales the channels towards black: with t = 0.3 a channel of 0.5 becomes 0.35. lighter moves the
// same channel to 0.65, so the two do not undo each other when applied in turn.
Rgb darker(Rgb c, double t = 0.3) {
    return mix(c, {0, 0, 0}, t);
}
Rgb lighter(Rgb c, double t = 0.3) {
    return mix(c, {1, 1, 1}, t);
}

// Appends to the path without painting. The new sub-path stops cairo from drawing a line from the
// previous point to the start of the arc, so several circles can be collected and filled in one
// go, which also keeps translucent overlaps from darkening.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Appends a closed star whose vertices alternate between radius R and radius r. The default turn
// puts the first tip straight up. With 5 points there are 10 vertices 36 degrees apart; as r
// approaches R * cos(pi / points) the star flattens into a plain polygon, which the football
// markings rely on.
void starPath(cairo_t* cr, double cx, double cy, double R, double r, int points, double turn = -kPi / 2) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = turn + i * kPi / points, rr = i % 2 ? r : R;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// Strokes at once rather than adding to a shape. Any path already pending would be stroked along
// with the segment and lost, so finish other shapes first. The round cap reaches half the width
// past both end points and stays set on the context afterwards.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double w, double alpha = 1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Paints the pending path as a line and clears it. To get a rim of another colour the same path
// must be built again for the second call, as the cage, chain and weed pictures do.
void stroke(cairo_t* cr, Rgb c, double w, double alpha = 1) {
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Mouth kinds.
enum { kMouthSmile, kMouthGrin, kMouthFrown, kMouthO, kMouthWavy, kMouthFlat, kMouthTeeth };

// (cx, cy) is about the middle of the mouth and w its nominal width; the shapes scale with w,
// while stroke widths have a floor so small faces stay legible. Several kinds begin with a bare
// arc, so the path must be empty on entry or a line would join the old point to the mouth.
void drawMouth(cairo_t* cr, double cx, double cy, double w, int kind) {
    switch (kind) {
        case kMouthSmile:
            // The arc's centre lies above the mouth and the sweep runs from 36 to 144 degrees,
            // through the bottom of the circle. For w = 100 the lowest point is 15 below cy and
            // the corners about 6 above it, which curves the mouth upwards.
            cairo_arc(cr, cx, cy - w * 0.35, w * 0.5, kPi * 0.2, kPi * 0.8);
            stroke(cr, kInk, std::max(2.0, w * 0.12));
            break;
        case kMouthGrin:
            cairo_move_to(cr, cx - w * 0.5, cy - w * 0.1);
            cairo_arc_negative(cr, cx, cy - w * 0.1, w * 0.5, kPi, 0);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy - w * 0.1, w * 0.5, 0, kPi);
            cairo_close_path(cr);
            fillAndOutline(cr, {0.75, 0.2, 0.25}, 1, std::max(2.0, w * 0.1));
            break;
        case kMouthFrown:
            // The angles run downwards from -36 to -144 degrees, through the top of the circle.
            // Plain cairo_arc would add a full turn to the smaller end angle and draw the long way
            // round underneath, so the negative form is needed here.
            cairo_arc_negative(cr, cx, cy + w * 0.45, w * 0.5, -kPi * 0.2, -kPi * 0.8);
            stroke(cr, kInk, std::max(2.0, w * 0.12));
            break;
        case kMouthO:
            cairo_new_path(cr);
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, 1, 1.2);
            circle(cr, 0, 0, w * 0.22);
            // The path keeps the points as they were transformed when added, so the oval survives
            // the restore. Restoring before the outline matters: stroked under the 1.2 scale, the
            // line would be thicker at the top and bottom than at the sides.
            cairo_restore(cr);
            fillAndOutline(cr, {0.55, 0.12, 0.15}, 1, std::max(1.5, w * 0.08));
            break;
        case kMouthWavy:
            // Six steps of 0.15 w cover 0.9 w, so the zigzag that starts 0.45 w left of the centre
            // ends 0.45 w right of it. Odd steps go up and even ones down.
            cairo_move_to(cr, cx - w * 0.45, cy);
            for (int i = 1; i <= 6; ++i)
                cairo_line_to(cr, cx - w * 0.45 + i * w * 0.15, cy + (i % 2 ? -1 : 1) * w * 0.1);
            stroke(cr, kInk, std::max(2.0, w * 0.1));
            break;
        case kMouthTeeth:
            roundedRect(cr, cx - w * 0.45, cy - w * 0.15, w * 0.9, w * 0.3, w * 0.08);
            fillAndOutline(cr, kWhite, 1, std::max(1.5, w * 0.08));
            // The box is 0.9 w wide, so lines at 1, 2 and 3 times 0.225 w split it into four equal
            // teeth. They go on after the white fill, which would otherwise cover them.
            for (int i = 1; i < 4; ++i)
                line(cr, cx - w * 0.45 + i * w * 0.225, cy - w * 0.15, cx - w * 0.45 + i * w * 0.225,
                     cy + w * 0.15, kInk, 1.5);
            break;
        default:
            // Reached by kMouthFlat and by a kind that has no case of its own, so an unknown mouth
            // still gives a plain line instead of a blank face.
            line(cr, cx - w * 0.35, cy, cx + w * 0.35, cy, kInk, std::max(2.0, w * 0.12));
    }
}

// (x, y) and s are the centre and radius of the lowest, largest bubble; the others rise from it,
// up to 3.5 s above y. Leave that much room at the top of the picture.
void bubbles(cairo_t* cr, double x, double y, double s) {
    circle(cr, x, y, s);
    circle(cr, x + s * 1.8, y - s * 1.6, s * 0.7);
    circle(cr, x - s * 0.6, y - s * 3.0, s * 0.5);
    setColor(cr, {0.7, 0.9, 1.0}, 0.8);
    cairo_fill_preserve(cr);
    stroke(cr, {0.2, 0.45, 0.7}, 1.5);
}

// (x, y) is the top point of the bolt, not its centre. The shape hangs s below it and spans from
// 0.3 s left to 0.35 s right.
void bolt(cairo_t* cr, double x, double y, double s, Rgb c) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - s * 0.3, y + s * 0.5);
    cairo_line_to(cr, x + s * 0.05, y + s * 0.45);
    cairo_line_to(cr, x - s * 0.2, y + s);
    cairo_line_to(cr, x + s * 0.35, y + s * 0.35);
    cairo_line_to(cr, x, y + s * 0.4);
    cairo_close_path(cr);
    fillAndOutline(cr, c, 1, 1.5);
}

// ---- balls ----

Rgb skinColor(int skin) {
    static const unsigned colors[] = {0xf5a623, 0xf5a623, 0xffd54f, 0xf2f2f2, 0xef7d22,
                                      0x4a90e2, 0x3d3d46, 0xc2185b, 0x7cb342};
    // Clamping keeps an unexpected skin number inside the table: 12 gets the colour of skin 8.
    // ballBody switches on the unclamped number, so such a ball has a colour but no markings.
    // Adding a skin means extending the table, this upper limit and that switch together.
    return hexColor(colors[std::clamp(skin, 0, 8)]);
}

// A ball of radius r at (cx, cy) in its skin's colour and markings.
void ballBody(cairo_t* cr, double cx, double cy, double r, int skin, double alpha = 1) {
    Rgb c = skinColor(skin);
    // The disc is painted first, and since that empties the path the circle is built again as a
    // clip. Markings may then be drawn carelessly large; anything outside the ball is cut off. The
    // matching restore at the end lifts the clip, otherwise the face and later shapes would be
    // trimmed too.
    circle(cr, cx, cy, r);
    fillAndOutline(cr, c, alpha, std::max(2.0, r * 0.1));
    cairo_save(cr);
    circle(cr, cx, cy, r - 1);
    cairo_clip(cr);
    switch (skin) {
        case 2:  // gold: a shine
            starPath(cr, cx - r * 0.45, cy - r * 0.45, r * 0.25, r * 0.08, 4);
            setColor(cr, kWhite, 0.9 * alpha);
            cairo_fill(cr);
            break;
        case 3:  // football: pentagons
            for (int i = 0; i < 5; ++i) {
                double a = -kPi / 2 + i * 2 * kPi / 5;
                // An inner radius of 0.8 times the outer is almost cos(36 degrees) = 0.809, so the
                // five-pointed star comes out as a near-regular pentagon. The centres sit at 0.95
                // r, close to the rim, where the clip cuts the patches as if they wrapped round
                // the ball.
                starPath(cr, cx + r * 0.95 * std::cos(a), cy + r * 0.95 * std::sin(a), r * 0.3, r * 0.24,
                         5 / 1);
                setColor(cr, kInk, alpha);
                cairo_fill(cr);
            }
            break;
        case 4:  // basketball seams
            line(cr, cx - r, cy, cx + r, cy, kInk, 2, alpha);
            line(cr, cx, cy - r, cx, cy + r, kInk, 2, alpha);
            break;
        case 7:  // berry seeds
            for (int i = 0; i < 7; ++i) {
                // Steps of 2.4 radians are about 137.5 degrees, the golden angle, so the seven
                // seeds spiral outwards without lining up. Their distance grows from 0.3 r to 0.78
                // r, which keeps them inside the outline.
                double a = i * 2.4, d = r * (0.3 + 0.08 * i);
                circle(cr, cx + d * std::cos(a), cy + d * std::sin(a), r * 0.05);
            }
            setColor(cr, {1, 0.85, 0.5}, alpha);
            cairo_fill(cr);
            break;
        case 8:  // cover: leaf pattern
            // The arc is centred on the ball's lowest point and takes the upper half of its
            // circle, so it rises to 0.2 r below the ball's centre. The fill closes the open arc
            // with a straight line, and the clip trims the sides.
            cairo_arc(cr, cx, cy + r, r * 0.8, kPi, 2 * kPi);
            setColor(cr, darker(skinColor(8), 0.2), alpha);
            cairo_fill(cr);
            break;
        default:
            break;
    }
    // Soft highlight so the ball reads as round.
    circle(cr, cx - r * 0.35, cy - r * 0.4, r * 0.28);
    // Drawn after the markings so that it lies over them, and still inside the clip. It shares the
    // caller's alpha, so a translucent ball does not keep a solid highlight.
    setColor(cr, kWhite, 0.25 * alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Turns an animation frame number into an expression. The ranges do not overlap; a frame that none
// of them names keeps the normal eyes and the smile. Frame 93, for example, gives hurt eyes, an
// open mouth and pain lines. The ball body has to be painted first, since the features are laid
// over it.
void ballFace(cairo_t* cr, double cx, double cy, double r, int n, bool darkSkin) {
    double eyeY = cy - r * 0.15, eye = r * 0.2;
    int mood = kMoodNormal, mouth = kMouthSmile;
    double lookX = 0, lookY = 0;
    if (n >= 3 && n <= 5)
        mood = kMoodNormal, mouth = kMouthSmile;
    else if ((n >= 6 && n <= 7) || n == 20)
        mood = kMoodHappy, mouth = kMouthGrin;
    else if (n == 40 || n == 41)
        mood = kMoodClosed, mouth = kMouthSmile;
    else if (n == 45)
        mood = kMoodClosed, mouth = kMouthO;
    else if (n >= 90 && n <= 95)
        mood = kMoodHurt, mouth = kMouthO;
    else if (n >= 118 && n <= 123)
        mood = kMoodSad, mouth = kMouthFrown, lookY = 0.5;
    else if (n >= 134 && n <= 142)
        mood = kMoodDizzy, mouth = kMouthWavy;
    else if (n >= 147 && n <= 150)
        mood = kMoodAfraid, mouth = kMouthWavy;
    else if (n >= 194 && n <= 196)
        mood = kMoodAfraid, mouth = kMouthWavy, lookX = -1;
    if (n == 40) eye *= 1.0;
    drawEyes(cr, cx, eyeY, eye, lookX, lookY, mood);
    drawMouth(cr, cx, cy + r * 0.38, r * (mouth == kMouthGrin ? 0.7 : 0.6), mouth);
    if (darkSkin) {  // keep a dark ball's face readable: light rims around the eyes
        // Rings are centred 1.08 eye sizes from the middle, close to the 1.1 that drawEyes uses,
        // and their radius of 1.25 clears the white of a normal eye. If the eye spacing in
        // drawEyes changes, change this too.
        circle(cr, cx - eye * 0.9 * 1.2, eyeY, eye * 1.25);
        circle(cr, cx + eye * 0.9 * 1.2, eyeY, eye * 1.25);
        stroke(cr, {0.9, 0.9, 0.9}, 1);
    }
    if (n == 45) bubbles(cr, cx + r * 0.6, cy - r * 0.9, r * 0.12);
    if (n >= 90 && n <= 95) {  // pain lines
        line(cr, cx - r * 1.0, cy - r * 0.9, cx - r * 0.8, cy - r * 0.7, kInk, 2);
        line(cr, cx + r * 1.0, cy - r * 0.9, cx + r * 0.8, cy - r * 0.7, kInk, 2);
    }
}

void paintBall(cairo_t* cr, int w, int h, int skin, int n) {
    // Values above 100 carry a second layout in the same number: 106 means skin 6 drawn for the
    // skins scene. There the ball is centred in the frame and the frame number is ignored, with 20
    // passed on to pick the grin.
    if (skin > 100) {  // skins scene: the whole ball, smiling
        double r = std::min(w, h) * 0.42;
        ballBody(cr, w / 2.0, h / 2.0, r, skin - 100);
        ballFace(cr, w / 2.0, h / 2.0, r, 20, skin - 100 == 6);
        return;
    }
    // The ball fills the square at the bottom of the frame and any extra height stays free above
    // it. With w = 60 and h = 80 the radius is 27 and the centre at y = 50, leaving 20 above for
    // marks. The 3 points taken off the radius make room for the outline.
    double r = w / 2.0 - 3, cx = w / 2.0, cy = h - w / 2.0;
    // Flattens and recovers over six frames: 0.97, 0.94, 0.91, 0.91, 0.94, 0.97 for frames 90 to
    // 95. Other frames keep 1, which leaves the transform below without effect.
    double squash = (n >= 90 && n <= 95) ? 1 - 0.03 * (n <= 92 ? n - 89 : 96 - n) : 1;
    cairo_save(cr);
    // Moving the centre down by r * (1 - squash) makes up for the lost height, so the lowest point
    // stays at cy + r and the ball does not lift off the floor. The width grows by the same share
    // as the height shrinks, at most 1.09, which still fits the frame.
    cairo_translate(cr, cx, cy + r * (1 - squash));
    cairo_scale(cr, 2 - squash, squash);
    // The dizzy frames turn the ball by 45 degrees each: frame 134 is upright and frame 142 has
    // come full circle. The rotation is set before body and face are drawn, so markings, highlight
    // and features turn together.
    if (n >= 134 && n <= 142) cairo_rotate(cr, (n - 134) * kPi / 4);
    ballBody(cr, 0, 0, r, skin);
    ballFace(cr, 0, 0, r, n, skin == 6);
    cairo_restore(cr);
    if (n == 123) {  // stuck: a question mark above
        // Drawn after the restore, in frame coordinates, so the mark is not affected by the ball's
        // transform. Its y is near the middle of the strip above the ball, which needs a frame
        // taller than wide.
        drawText(cr, "?", cx, (h - w) / 2.0 + 4, 28, hexColor(0x333333));
    }
}

// Holds two animations that do not depend on the skin. Frames 68 to 89 take the first branch and
// return; any other number falls through to the burnt ball, whose timing assumes frames counted
// from 201.
void paintPlayerShared(cairo_t* cr, int w, int h, int n) {
    double r = w / 2.0 - 3, cx = w / 2.0, cy = h - w / 2.0;
    if (n >= 68 && n <= 89) {  // the angel: a pale ball with a halo and wings rising and fading
        // t runs from 0 at frame 68 to 1 at frame 89. The body's alpha falls from 1 to 0.1
        // meanwhile, and y climbs by h - w, from the bottom square of the frame to the top one.
        double t = (n - 68) / 21.0, a = 1 - t * 0.9, y = cy - t * (h - w);
        for (int s : {-1, 1}) {
            cairo_save(cr);
            cairo_translate(cr, cx + s * r * 0.9, y - r * 0.1);
            // Scaling x by -1 mirrors the one wing for the left side. The path is finished inside
            // the save and painted after the restore, so the outline is drawn in plain frame
            // units. Both wings come before the body, which covers their roots.
            cairo_scale(cr, s, 1);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, r * 0.5, -r * 0.9, r * 0.9, -r * 0.5, r * 0.5, r * 0.2);
            cairo_close_path(cr);
            cairo_restore(cr);
            fillAndOutline(cr, kWhite, a, 2);
        }
        circle(cr, cx, y, r * 0.85);
        fillAndOutline(cr, {0.92, 0.95, 1.0}, a, 2.5);
        drawEyes(cr, cx, y - r * 0.1, r * 0.16, 0, 0, kMoodClosed);
        drawMouth(cr, cx, y + r * 0.3, r * 0.45, kMouthSmile);
        cairo_save(cr);
        // The halo is a circle flattened to 0.3 of its height. Restoring before the stroke keeps
        // the ring equally thick all round instead of thin at the front and back.
        cairo_translate(cr, cx, y - r * 1.05);
        cairo_scale(cr, 1, 0.3);
        circle(cr, 0, 0, r * 0.55);
        cairo_restore(cr);
        stroke(cr, {1.0, 0.85, 0.2}, 3.5, a);
        return;
    }
    // Burnt by a beam: flashes between a lit and a dark ball, then a charred one with smoke.
    double t = (n - 201) / 21.0;
    // Up to frame 215 (t = 14 / 21 = 0.67) even frames are lit yellow and odd ones grey, which
    // gives the flicker. From frame 216 (t = 0.71) the ball is charred, the bolts are replaced by
    // smoke and the mouth goes flat.
    bool flash = n % 2 == 0 && t < 0.7;
    Rgb c = t >= 0.7 ? hexColor(0x2a2a2a) : flash ? hexColor(0xfff176) : hexColor(0x5d5d5d);
    circle(cr, cx, cy, r);
    fillAndOutline(cr, c);
    drawEyes(cr, cx, cy - r * 0.15, r * 0.2, 0, 0, kMoodHurt);
    drawMouth(cr, cx, cy + r * 0.38, r * 0.6, t >= 0.7 ? kMouthFlat : kMouthTeeth);
    if (t < 0.7) {
        bolt(cr, cx - r * 0.9, cy - r * 1.3, r * 0.8, {1, 0.95, 0.3});
        bolt(cr, cx + r * 0.7, cy - r * 1.2, r * 0.7, {0.6, 1, 1});
    } else {
        // Three puffs, each higher and larger than the last, drifting further apart as t grows.
        // They are gathered into one path and filled once, so their overlaps do not show as darker
        // patches.
        for (int i = 0; i < 3; ++i)
            circle(cr, cx - r * 0.4 + i * r * 0.4, cy - r * 1.2 - i * 6 * t, r * 0.2 + i * 2);
        setColor(cr, hexColor(0x9e9e9e), 0.6);
        cairo_fill(cr);
    }
}

// Uses the same layout as paintBall, with the ball in the bottom square. Frames outside the listed
// ranges smile; everything from 111 on is crying, with no upper limit.
void paintGirl(cairo_t* cr, int w, int h, int n) {
    double r = w / 2.0 - 3, cx = w / 2.0, cy = h - w / 2.0;
    circle(cr, cx, cy, r);
    fillAndOutline(cr, hexColor(0xf48fb1));
    int mood = kMoodHappy, mouth = kMouthSmile;
    double look = 0;
    if (n >= 35 && n <= 38)
        mood = kMoodAfraid, mouth = kMouthO;
    else if (n >= 67 && n <= 69)
        mood = kMoodAfraid, mouth = kMouthWavy, look = -1;
    else if (n >= 82 && n <= 84)
        mood = kMoodAfraid, mouth = kMouthWavy, look = 1;
    else if (n >= 111)
        mood = kMoodClosed, mouth = kMouthFrown;
    drawEyes(cr, cx, cy - r * 0.15, r * 0.2, look, 0, mood);
    drawMouth(cr, cx, cy + r * 0.38, r * 0.55, mouth);
    // A bow on top.
    double by = cy - r - 2;
    // The bow has a fixed size in points. Its centre works out at y = h - w + 1 and its tips 10
    // higher, so the frame must be roughly 10 points taller than it is wide or the tips are cut
    // off.
    for (int s : {-1, 1}) {
        cairo_move_to(cr, cx, by);
        cairo_line_to(cr, cx + s * 16, by - 10);
        cairo_line_to(cr, cx + s * 16, by + 8);
        cairo_close_path(cr);
        fillAndOutline(cr, hexColor(0xe91e63), 1, 2);
    }
    circle(cr, cx, by, 4);
    fillAndOutline(cr, hexColor(0xad1457), 1, 2);
    if (n >= 111) {  // tears
        circle(cr, cx - r * 0.5, cy + r * 0.1, 3);
        circle(cr, cx + r * 0.5, cy + r * 0.1, 3);
        setColor(cr, {0.5, 0.8, 1});
        cairo_fill(cr);
    }
}

// ---- enemy boxes and bosses ----

Rgb boxColor(int kind) {
    static const unsigned colors[] = {0xc8874a, 0x37474f, 0x9e9e9e, 0x283593, 0x8bc34a, 0x8e24aa};
    // The table is indexed by the box kind, so its order has to follow the kind constants, and a
    // new kind needs an entry here and a higher limit. Kinds past the end share the last colour.
    return hexColor(colors[std::clamp(kind, 0, 5)]);
}

// The kind's marks on a box of side s at the origin (top-left), drawn before the face.
void boxMarks(cairo_t* cr, int kind, double s, bool helmet, double helmetLift, double alpha) {
    // Draws in the box's own coordinates, so the caller must have moved the origin to the box's
    // top-left corner. Several marks deliberately reach outside the square, for example the
    // ninja's knot to 1.05 s and the alien's antenna to 0.22 s above the top.
    switch (kind) {
        case kRollBox:
            for (double f : {0.33, 0.66})
                line(cr, s * 0.08, s * f, s * 0.92, s * f, darker(boxColor(kind), 0.25), 2, alpha);
            for (double x : {0.14, 0.86})
                for (double y : {0.14, 0.86}) {
                    circle(cr, s * x, s * y, s * 0.035);
                    setColor(cr, darker(boxColor(kind), 0.5), alpha);
                    cairo_fill(cr);
                }
            break;
        case kNinjaBox:
            cairo_rectangle(cr, 0, s * 0.22, s, s * 0.22);
            setColor(cr, hexColor(0xd32f2f), alpha);
            cairo_fill(cr);
            cairo_move_to(cr, s * 0.92, s * 0.3);
            cairo_line_to(cr, s * 1.05, s * 0.15);
            cairo_line_to(cr, s * 1.05, s * 0.35);
            cairo_close_path(cr);
            setColor(cr, hexColor(0xd32f2f), alpha);
            cairo_fill(cr);
            break;
        case kTaranBox:
            if (helmet) {
                cairo_save(cr);
                // helmetLift runs from 0 (worn) to 1 (flying off). At 1 the helmet has risen by
                // 0.4 s, tilted by 0.6 radians and faded to a fifth of the alpha. The origin moves
                // to the helmet's centre before the rotation, so it tips about itself and not
                // about the box's corner.
                cairo_translate(cr, s / 2, s * 0.2 - helmetLift * s * 0.4);
                cairo_rotate(cr, helmetLift * 0.6);
                cairo_arc(cr, 0, 0, s * 0.48, kPi, 2 * kPi);
                cairo_close_path(cr);
                fillAndOutline(cr, hexColor(0x607d8b), alpha * (1 - helmetLift * 0.8), 2.5);
                // The spike's base corners lie just inside the dome: at 0.12 s to the side the rim
                // is 0.465 s up, the corners 0.46 s. The path is left open on purpose of the base
                // line, so the fill closes it but no outline runs across the join.
                cairo_move_to(cr, -s * 0.12, -s * 0.46);
                cairo_line_to(cr, 0, -s * 0.62);
                cairo_line_to(cr, s * 0.12, -s * 0.46);
                fillAndOutline(cr, hexColor(0xb0bec5), alpha * (1 - helmetLift * 0.8), 2);
                cairo_restore(cr);
            }
            break;
        case kBombBox:
            cairo_move_to(cr, s * 0.5, 0);
            // The fuse ends at (0.8 s, -0.12 s). paintBox places the blinking spark at the same
            // fractions, so move both together.
            cairo_curve_to(cr, s * 0.55, -s * 0.15, s * 0.75, -s * 0.05, s * 0.8, -s * 0.12);
            stroke(cr, hexColor(0x8d6e63), 3, alpha);
            line(cr, s * 0.2, s * 0.85, s * 0.8, s * 0.85, lighter(boxColor(kind), 0.2), 2, alpha);
            break;
        case kAlienBox:
            line(cr, s * 0.5, 0, s * 0.5, -s * 0.14, kInk, 2.5, alpha);
            circle(cr, s * 0.5, -s * 0.16, s * 0.06);
            fillAndOutline(cr, hexColor(0xe1f5fe), alpha, 2);
            break;
        default:
            break;
    }
}

// Adds sixteen triangles, four to a side at 0.2, 0.4, 0.6 and 0.8 of its length, to one path and
// paints them once. len is how far the tips stand out from the edge. Call it before the box is
// drawn so that the body covers the inner half of the outlines.
void boomSpikes(cairo_t* cr, double s, double len, double alpha) {
    for (int i = 0; i < 4; ++i) {
        double t = 0.2 + 0.2 * i;
        for (int side = 0; side < 4; ++side) {
            double x0, y0, dx, dy;
            if (side == 0)
                x0 = s * t, y0 = 0, dx = 0, dy = -1;
            else if (side == 1)
                x0 = s * t, y0 = s, dx = 0, dy = 1;
            else if (side == 2)
                x0 = 0, y0 = s * t, dx = -1, dy = 0;
            else
                x0 = s, y0 = s * t, dx = 1, dy = 0;
            // Swapping the direction's components gives an offset along the side, so one formula
            // serves all four. For the top side (0, -1) the base runs from x0 + 4 to x0 - 4, for
            // the left side (-1, 0) from y0 + 4 to y0 - 4: 8 points wide either way.
            cairo_move_to(cr, x0 - dy * 4, y0 - dx * 4);
            cairo_line_to(cr, x0 + dx * len, y0 + dy * len);
            cairo_line_to(cr, x0 + dy * 4, y0 + dx * 4);
            cairo_close_path(cr);
        }
    }
    fillAndOutline(cr, hexColor(0xe0e0e0), alpha, 1.5);
}

// The frame number sets pose variables first and the drawing below reads them, so one drawing
// sequence serves nearly the whole animation; the bomb's blast is the exception and returns early.
// The order of the tests matters where ranges overlap. Frames that match no test show the calm
// face.
void paintBox(cairo_t* cr, int w, int h, int kind, int n) {
    double m = 6, s = std::min(w, h) - 2 * m;
    int mood = kMoodNormal, mouth = kMouthFlat;
    double lookX = 0, shake = 0, squash = 1, alpha = 1, helmetLift = 0, spikes = 5;
    bool bombBurst = false;
    if (n >= 39 && n <= 45)
        lookX = -std::min(1.0, (n - 38) / 4.0);
    else if (n >= 77 && n <= 83)
        lookX = std::min(1.0, (n - 76) / 4.0);
    else if ((n >= 5 && n <= 10) || (n >= 28 && n <= 30)) {
        mood = kMoodAngry, mouth = kMouthTeeth;
        // Alternating odd and even frames shift the box by 1.5 points each way, a tremble that
        // ends when the range does. Frames 5 to 10 show the same angry face without it.
        if (n >= 28) shake = n % 2 ? 1.5 : -1.5;
        if (kind == kBoomBox) spikes = 5 + 4 * std::sin(n * 0.8);
    } else if (kind == kBoomBox && n > 10 && n <= 38) {
        // Gives the spiky kind an angry face for frames 11 to 38, except 28 to 30, which the test
        // above has already taken. The absolute sine keeps the spikes between 5 and 9 points long
        // as they pulse.
        mood = kMoodAngry, mouth = kMouthTeeth, spikes = 5 + 4 * std::fabs(std::sin(n * 0.5));
    } else if (n == 106)
        mood = kMoodClosed, mouth = kMouthO;
    else if (n >= 123 && n <= 130)
        mood = kMoodHurt, mouth = kMouthO, shake = n % 2 ? 2 : -2;
    else if (n >= 132 && kind == kBombBox && n <= 152)
        bombBurst = true;
    else if (n >= 132 && n <= 146) {
        // The crushed box: at frame 132 it is whole, at 146 a quarter of its height and at 0.4
        // alpha. The bomb kind uses the same frame numbers for its blast, so its test has to stand
        // before this one.
        double t = (n - 132) / 14.0;
        mood = kMoodHurt, mouth = kMouthFlat, squash = 1 - 0.75 * t, alpha = 1 - 0.6 * t;
    } else if (n >= 147 && n <= 155 && kind == kTaranBox) {
        // Lifts the helmet in ninths: 0.11 at frame 147, 1 at frame 155. Starting above zero means
        // the helmet already moves in the first frame.
        helmetLift = (n - 146) / 9.0, mood = kMoodAfraid, mouth = kMouthO;
    }
    if (bombBurst) {  // the bomb's blast: a growing, fading star of fire
        double t = (n - 132) / 20.0;
        // The box itself stays visible for frames 132 to 137, reddening as it goes, with a blend
        // of at most 0.75 at t = 0.25. After that the stars alone remain.
        if (t < 0.3) {
            roundedRect(cr, m, m, s, s, 8);
            fillAndOutline(cr, mix(boxColor(kind), {1, 0.4, 0.1}, t * 3));
        }
        // The outer star's radius grows from a quarter of the frame's width to half of it, so the
        // last frame touches the sides. Passing t and -t as the turn spins the two stars in
        // opposite directions.
        starPath(cr, w / 2.0, h / 2.0, (0.25 + 0.25 * t) * w, (0.12 + 0.15 * t) * w, 10, t);
        fillAndOutline(cr, {1, 0.55, 0.1}, 1 - t * 0.9, 2);
        starPath(cr, w / 2.0, h / 2.0, (0.14 + 0.15 * t) * w, (0.08 + 0.1 * t) * w, 8, -t);
        setColor(cr, {1, 0.95, 0.4}, 1 - t);
        cairo_fill(cr);
        return;
    }
    cairo_save(cr);
    // Shifts the origin down by the height that squashing removes, so the base stays at m + s.
    // With squash 0.25 the top comes down by 0.75 s and the box looks pressed onto the floor
    // instead of shrinking in the air.
    cairo_translate(cr, m + shake, m + s * (1 - squash));
    cairo_scale(cr, 1, squash);
    if (kind == kBoomBox) boomSpikes(cr, s, spikes, alpha);
    roundedRect(cr, 0, 0, s, s, 7);
    fillAndOutline(cr, boxColor(kind), alpha);
    // The helmet is off while the box is being crushed and on frame 106, the sleeping face.
    // Outside those frames the kind wears it, raised by helmetLift when that is set.
    bool helmet = kind == kTaranBox && !(n >= 132 && n <= 146) && n != 106;
    boxMarks(cr, kind, s, helmet || helmetLift > 0, helmetLift, alpha);
    bool darkBox = kind == kNinjaBox || kind == kBombBox;
    if (darkBox) {  // white rims keep the eyes readable on dark boxes
        for (int side : {-1, 1})
            circle(cr, s / 2 + side * s * 0.2, s * 0.38, s * 0.14);
        setColor(cr, kWhite, alpha);
        cairo_fill(cr);
    }
    // The face goes on after the marks and the white rims, so the ninja's band and the rims lie
    // behind the eyes.
    drawEyes(cr, s / 2, s * 0.38, s * 0.12, lookX, 0, mood);
    drawMouth(cr, s / 2, s * 0.7, s * 0.4, mouth);
    if (n == 106) bubbles(cr, s * 0.85, -s * 0.05, s * 0.06);
    cairo_restore(cr);
    if (kind == kBombBox && (n == 0 || n == 1)) {  // the lit fuse blinks
        // This runs after the restore, so the margin m is added by hand to reach the end of the
        // fuse. Frame 0 gives a small dull spark and frame 1 a larger bright one.
        starPath(cr, m + s * 0.8, m - s * 0.12, n ? 9 : 5, n ? 3 : 2, 6);
        fillAndOutline(cr, n ? Rgb{1, 0.9, 0.2} : Rgb{0.9, 0.4, 0.1}, 1, 1.5);
    }
}

void paintBoss(cairo_t* cr, int w, int h, int variant, int n) {
    // variant packs two numbers: the tens are the boss, counted from 1, and the units its state.
    // So 23 is boss 2 in state 3, and boss 2 picks the second entry of kinds, the ninja box. The
    // clamp sends boss numbers outside 1 to 5 to the nearest end.
    int boss = variant / 10, state = variant % 10;
    int kind = std::clamp(boss - 1, 0, 4);
    static const int kinds[] = {kTaranBox, kNinjaBox, kBombBox, kAlienBox, kBoomBox};
    kind = kinds[kind];
    // One breath takes 12 frames, since n * kPi / 6 advances by 30 degrees. Width and height
    // change by up to 3 percent in opposite directions.
    double breathe = std::sin(n * kPi / 6) * 0.03;
    double m = 32, s = w - 2 * m;  // room above for the helmet and crown
    double shake = 0, sx = 1 + breathe, sy = 1 - breathe;
    int mood = kMoodAngry, mouth = kMouthTeeth;
    double lookX = 0;
    Rgb c = boxColor(kind);
    if (state == 1) lookX = std::sin(n * 0.7), mood = kMoodNormal, mouth = kMouthFlat;
    // The tint towards red deepens by 0.05 with each frame, from 0.1 at n = 0 to 0.6 at n = 10. It
    // reaches full red at n = 18, and mix does not clamp, so longer animations need a smaller
    // step.
    if (state == 2) c = mix(c, {0.9, 0.1, 0.1}, 0.1 + 0.05 * n), shake = n % 2 ? 2 : -2;
    if (state == 3) mood = kMoodClosed, mouth = kMouthO, sy = 0.92 + breathe;
    if (state == 4) {
        // The hit state trembles twice as far as state 2 and lightens the body on odd frames,
        // which reads as a flash. States without a line here keep the angry default face.
        mood = kMoodHurt, mouth = kMouthO, shake = n % 2 ? 4 : -4;
        if (n % 2) c = lighter(c, 0.5);
    }
    cairo_save(cr);
    // The origin goes to the middle of the base before scaling and to the top-left corner after
    // it. Breathing therefore widens the boss evenly to both sides and leaves its base on the
    // ground. The shake is added outside the scale, so it keeps its size in points.
    cairo_translate(cr, w / 2.0 + shake, h - m);
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, -s / 2, -s);
    if (kind == kBoomBox) boomSpikes(cr, s, 12, 1);
    roundedRect(cr, 0, 0, s, s, 14);
    fillAndOutline(cr, c, 1, 4);
    boxMarks(cr, kind, s, true, 0, 1);
    if (kind == kNinjaBox || kind == kBombBox)
        for (int side : {-1, 1}) {
            circle(cr, s / 2 + side * s * 0.2, s * 0.4, s * 0.14);
            setColor(cr, kWhite);
            cairo_fill(cr);
        }
    drawEyes(cr, s / 2, s * 0.4, s * 0.12, lookX, 0, mood);
    drawMouth(cr, s / 2, s * 0.72, s * 0.42, mouth);
    // The crown tells a boss from its little ones.
    double base = kind == kTaranBox ? -s * 0.12 : -2;
    // The crown's base is 0.12 s above the box for the helmeted kind, where it overlaps the dome,
    // and 2 points above it for the others. It is drawn after the marks and must stay inside the
    // save so that it breathes with the body.
    cairo_move_to(cr, s * 0.3, base);
    cairo_line_to(cr, s * 0.3, base - 18);
    cairo_line_to(cr, s * 0.4, base - 8);
    cairo_line_to(cr, s * 0.5, base - 22);
    cairo_line_to(cr, s * 0.6, base - 8);
    cairo_line_to(cr, s * 0.7, base - 18);
    cairo_line_to(cr, s * 0.7, base);
    cairo_close_path(cr);
    fillAndOutline(cr, hexColor(0xffc107), 1, 2.5);
    if (state == 3) {  // sweat
        cairo_move_to(cr, s * 0.9, s * 0.15);
        cairo_curve_to(cr, s * 0.96, s * 0.28, s * 0.84, s * 0.28, s * 0.9, s * 0.15);
        fillAndOutline(cr, {0.6, 0.85, 1}, 1, 1.5);
    }
    cairo_restore(cr);
}

// ---- small level pieces ----

void paintFlag(cairo_t* cr, int w, int h, int n) {
    // One wave passes in 32 frames, so a loop of that length joins without a jump.
    double ph = n * 2 * kPi / 32;
    cairo_move_to(cr, w - 2, 3);
    // Points run from the pole at the right edge (i = 0) to the free end at x = 4 (i = 10). The
    // wave is multiplied by i / 10, so the cloth is still at the pole and moves by up to 3 points
    // at the far end.
    for (int i = 0; i <= 10; ++i) {
        double x = w - 2 - (w - 6) * i / 10.0;
        cairo_line_to(cr, x, 3 + 3 * std::sin(ph + i * 0.6) * i / 10.0);
    }
    // Walks the lower edge back from the free end to the pole. Going in the opposite order keeps
    // the outline from crossing itself, and using the same phase as the top edge keeps the flag's
    // height constant along its length.
    for (int i = 10; i >= 0; --i) {
        double x = w - 2 - (w - 6) * i / 10.0;
        cairo_line_to(cr, x, h - 4 + 3 * std::sin(ph + i * 0.6) * i / 10.0);
    }
    cairo_close_path(cr);
    fillAndOutline(cr, hexColor(0x43a047), 1, 2.5);
    starPath(cr, w * 0.45, h / 2.0, 7, 3, 5);
    setColor(cr, kWhite);
    cairo_fill(cr);
}

// Draws the symbol alone, centred on (cx, cy); r is the radius of the button behind it, and the
// shapes are fractions of it. An icon without a case draws nothing, which leaves a plain button.
void paintUiIcon(cairo_t* cr, int icon, double cx, double cy, double r) {
    Rgb fg = kWhite;
    // Adds and paints an arrowhead in one step; dir 1 points right and -1 left. It begins with a
    // move, so it can follow a finished stroke, but it would swallow a path still pending.
    auto tri = [&](double x, double y, double s, double dir) {
        cairo_move_to(cr, x - s * 0.5 * dir, y - s * 0.6);
        cairo_line_to(cr, x + s * 0.6 * dir, y);
        cairo_line_to(cr, x - s * 0.5 * dir, y + s * 0.6);
        cairo_close_path(cr);
        fillAndOutline(cr, fg, 1, 2);
    };
    switch (icon) {
        case kIconPlay:
        case kIconResume:
            tri(cx + r * 0.08, cy, r * 0.8, 1);
            break;
        case kIconArrow:
        case kIconMover:
            tri(cx + r * 0.05, cy, r * 0.8, 1);
            break;
        case kIconReturn:
            // A sweep of 252 degrees starting at the left, slightly below the middle. The
            // arrowhead is placed near that starting point, so the arrow appears to run back round
            // to the left.
            cairo_arc(cr, cx, cy, r * 0.45, kPi * 0.9, kPi * 2.3);
            stroke(cr, fg, r * 0.16);
            tri(cx - r * 0.48, cy - r * 0.05, r * 0.45, -1);
            break;
        case kIconReset:
            // A 288 degree sweep whose start lies at the upper right, about (0.26 r, -0.36 r) from
            // the centre. The arrowhead at (0.3 r, -0.42 r) covers that end; changing the start
            // angle means moving the head with it.
            cairo_arc(cr, cx, cy, r * 0.45, -kPi * 0.3, kPi * 1.3);
            stroke(cr, fg, r * 0.16);
            tri(cx + r * 0.3, cy - r * 0.42, r * 0.4, 1);
            break;
        case kIconPause:
            roundedRect(cr, cx - r * 0.38, cy - r * 0.45, r * 0.26, r * 0.9, 3);
            roundedRect(cr, cx + r * 0.12, cy - r * 0.45, r * 0.26, r * 0.9, 3);
            fillAndOutline(cr, fg, 1, 2);
            break;
        case kIconJumper:
            cairo_move_to(cr, cx, cy - r * 0.55);
            cairo_line_to(cr, cx + r * 0.5, cy + r * 0.1);
            cairo_line_to(cr, cx + r * 0.2, cy + r * 0.1);
            cairo_line_to(cr, cx + r * 0.2, cy + r * 0.5);
            cairo_line_to(cr, cx - r * 0.2, cy + r * 0.5);
            cairo_line_to(cr, cx - r * 0.2, cy + r * 0.1);
            cairo_line_to(cr, cx - r * 0.5, cy + r * 0.1);
            cairo_close_path(cr);
            fillAndOutline(cr, fg, 1, 2);
            break;
        case kIconMask:  // skins: a small ball with a face
            circle(cr, cx, cy, r * 0.5);
            fillAndOutline(cr, skinColor(1), 1, 2);
            drawEyes(cr, cx, cy - r * 0.08, r * 0.1, 0, 0, kMoodNormal);
            drawMouth(cr, cx, cy + r * 0.2, r * 0.3, kMouthSmile);
            break;
        case kIconTime:
            circle(cr, cx, cy, r * 0.55);
            fillAndOutline(cr, fg, 1, 2.5);
            line(cr, cx, cy, cx, cy - r * 0.4, kInk, 3);
            line(cr, cx, cy, cx + r * 0.3, cy, kInk, 3);
            break;
        case kIconMore:
            for (int i = -1; i <= 1; ++i)
                circle(cr, cx + i * r * 0.35, cy, r * 0.12);
            fillAndOutline(cr, fg, 1, 1.5);
            break;
        case kIconOptions:
            // Eight shallow points with a turn of 0 give a cog-like outline, and the dot painted
            // over its centre stands for the axle hole.
            starPath(cr, cx, cy, r * 0.6, r * 0.42, 8, 0);
            fillAndOutline(cr, fg, 1, 2);
            circle(cr, cx, cy, r * 0.18);
            fillAndOutline(cr, hexColor(0x1e88e5), 1, 2);
            break;
        case kIconTwitter:
            drawText(cr, "t", cx, cy, r * 1.1, fg);
            break;
        case kIconFacebook:
            drawText(cr, "f", cx, cy, r * 1.1, fg);
            break;
        case kIconPrivacy:
            drawText(cr, "i", cx, cy, r * 1.0, fg);
            break;
        case kIconClose:
            line(cr, cx - r * 0.35, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35, fg, r * 0.2);
            line(cr, cx + r * 0.35, cy - r * 0.35, cx - r * 0.35, cy + r * 0.35, fg, r * 0.2);
            break;
        case kIconStar:
            starPath(cr, cx, cy, r * 0.65, r * 0.28, 5);
            fillAndOutline(cr, fg, 1, 2);
            break;
        case kIconSoundOn:
        case kIconSoundOff:
            cairo_move_to(cr, cx - r * 0.5, cy - r * 0.18);
            cairo_line_to(cr, cx - r * 0.25, cy - r * 0.18);
            cairo_line_to(cr, cx + r * 0.05, cy - r * 0.45);
            cairo_line_to(cr, cx + r * 0.05, cy + r * 0.45);
            cairo_line_to(cr, cx - r * 0.25, cy + r * 0.18);
            cairo_line_to(cr, cx - r * 0.5, cy + r * 0.18);
            cairo_close_path(cr);
            fillAndOutline(cr, fg, 1, 2);
            if (icon == kIconSoundOn) {
                cairo_arc(cr, cx + r * 0.1, cy, r * 0.25, -0.8, 0.8);
                stroke(cr, fg, 3);
                cairo_arc(cr, cx + r * 0.1, cy, r * 0.42, -0.8, 0.8);
                stroke(cr, fg, 3);
            } else {
                line(cr, cx + r * 0.2, cy - r * 0.2, cx + r * 0.55, cy + r * 0.2, hexColor(0xe53935), 4);
                line(cr, cx + r * 0.55, cy - r * 0.2, cx + r * 0.2, cy + r * 0.2, hexColor(0xe53935), 4);
            }
            break;
        case kIconExit:
            roundedRect(cr, cx - r * 0.45, cy - r * 0.5, r * 0.5, r * 1.0, 3);
            stroke(cr, fg, 4);
            line(cr, cx - r * 0.1, cy, cx + r * 0.5, cy, fg, 4);
            tri(cx + r * 0.45, cy, r * 0.35, 1);
            break;
        default:
            break;
    }
}

void paintUiButton(cairo_t* cr, int w, int h, int icon, int n) {
    // Frame 1 normal, 3 pressed (darker, a little smaller), 4 disabled (grey).
    static const unsigned base[] = {0x43a047, 0xfb8c00, 0x1e88e5, 0x8e24aa, 0x546e7a, 0x1da1f2, 0x3b5998,
                                    0xe53935, 0x1e88e5, 0xe53935, 0x546e7a, 0xffb300, 0x546e7a, 0x43a047,
                                    0xfb8c00, 0x1e88e5, 0x757575, 0xe53935, 0x1e88e5, 0x43a047};
    // There are twenty colours, indexed by icon, so the table order has to follow the icon
    // constants. A larger icon number borrows the last colour instead of reading past the table.
    Rgb c = hexColor(base[std::clamp(icon, 0, 19)]);
    double r = std::min(w, h) / 2.0 - 4;
    // Darkening and shrinking are applied before any drawing, so disc, shadow, gloss and icon all
    // follow, because each takes its size from r. Frame 4 replaces the colour outright. Frame 2
    // matches neither test and looks like frame 1.
    if (n == 3) c = darker(c, 0.25), r *= 0.94;
    if (n == 4) c = hexColor(0x9e9e9e);
    double cx = w / 2.0, cy = h / 2.0;
    // The star leaves before the round button is drawn. Its frame numbers mean something else
    // here: 3 is the chosen gold star, not a pressed one.
    if (icon == kIconStar) {  // the rating stars: a plain star, grey when not chosen
        starPath(cr, cx, cy, r, r * 0.45, 5);
        fillAndOutline(cr,
                       n == 1   ? hexColor(0xbdbdbd)
                       : n == 3 ? hexColor(0xffc107)
                                : hexColor(0x9e9e9e),
                       1, 3);
        return;
    }
    // A dark disc 3 points lower shows as a crescent under the button. The radius was cut to 4
    // less than half the frame, so the shadow ends a point short of the bottom edge.
    circle(cr, cx, cy + 3, r);
    setColor(cr, darker(c, 0.45));
    cairo_fill(cr);
    circle(cr, cx, cy, r);
    fillAndOutline(cr, c);
    circle(cr, cx - r * 0.3, cy - r * 0.35, r * 0.35);
    setColor(cr, kWhite, 0.18);
    cairo_fill(cr);
    paintUiIcon(cr, icon, cx, cy, r);
}

void woodRect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    roundedRect(cr, x, y, w, h, std::min(w, h) * 0.2);
    fillAndOutline(cr, c);
    // Yields grain lines at 0.3, 0.6 and 0.9 of the height. They collect in one path and are
    // stroked together after the loop.
    for (double f = 0.3; f < 1; f += 0.3) {
        double yy = y + h * f;
        cairo_move_to(cr, x + w * 0.08, yy);
        cairo_line_to(cr, x + w * 0.92, yy);
    }
    stroke(cr, darker(c, 0.2), 1.5);
}

void paintWheel(cairo_t* cr, int w, int h, int variant) {
    double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 2;
    // Variant 3 is the laser wheel, 4 a steel-grey one and the rest brown, except that 0 is
    // overridden below with dark grey and also gets a thinner outline.
    Rgb c = variant == 3 ? hexColor(0x455a64) : variant == 4 ? hexColor(0x90a4ae) : hexColor(0x6d4c41);
    if (variant == 0) c = hexColor(0x424242);
    circle(cr, cx, cy, r);
    fillAndOutline(cr, c, 1, variant == 0 ? 2 : kOutline);
    circle(cr, cx, cy, r * 0.7);
    setColor(cr, lighter(c, 0.25));
    cairo_fill(cr);
    // The laser wheel has four spokes so that they point at its four lenses, which sit at the same
    // quarter turns further out. Change one count and the other must follow.
    int spokes = variant == 3 ? 4 : 6;
    for (int i = 0; i < spokes; ++i) {
        double a = i * 2 * kPi / spokes;
        line(cr, cx, cy, cx + r * 0.7 * std::cos(a), cy + r * 0.7 * std::sin(a), darker(c, 0.3),
             std::max(2.0, r * 0.1));
    }
    circle(cr, cx, cy, r * 0.16);
    fillAndOutline(cr, hexColor(0xbdbdbd), 1, 2);
    if (variant == 3)  // laser wheel: four lenses
        for (int i = 0; i < 4; ++i) {
            circle(cr, cx + r * 0.8 * std::cos(i * kPi / 2), cy + r * 0.8 * std::sin(i * kPi / 2), r * 0.13);
            fillAndOutline(cr, hexColor(0x66ffff), 1, 2);
        }
}

void paintKey(cairo_t* cr, int w, int h, int k) {
    static const unsigned colors[] = {0xffc107, 0xe53935, 0x1e88e5, 0x43a047, 0x8e24aa, 0xfb8c00};
    // Key colours repeat after six, so key 7 looks like key 1. k must not be negative, since the
    // remainder would be negative too and index before the table.
    Rgb c = hexColor(colors[k % 6]);
    circle(cr, w * 0.3, h * 0.5, w * 0.2);
    fillAndOutline(cr, c, 1, 2.5);
    circle(cr, w * 0.3, h * 0.5, w * 0.08);
    // The hole in the key's head is painted in ink, not cut out, so it stays dark on whatever
    // background the sprite is shown.
    setColor(cr, kInk);
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.48, h * 0.43, w * 0.45, h * 0.14);
    cairo_rectangle(cr, w * 0.78, h * 0.55, w * 0.08, h * 0.15);
    fillAndOutline(cr, c, 1, 2);
}

}  // namespace

Rgb hexColor(unsigned hex) {
    // Takes 0xRRGGBB and ignores higher bits. For 0xf5a623 the bytes 245, 166 and 35 become about
    // 0.961, 0.651 and 0.137, the 0 to 1 range cairo expects.
    return {((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0};
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    // Replaces the whole source, including a gradient set earlier. The colour then stays in force
    // until the next call, so set it right before the paint that needs it.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Finishes a shape: it paints the pending path twice and leaves it empty. The line is centred on
// the edge, so half of width falls outside the shape, which is why painters inset their shapes by
// a few points. With alpha below 1 the inner half of the line blends with the fill beneath it.
void fillAndOutline(cairo_t* cr, Rgb fill, double alpha, double width) {
    setColor(cr, fill, alpha);
    cairo_fill_preserve(cr);
    setColor(cr, kInk, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the corner radius to half the shorter side, since larger arcs would overlap, and to
    // at least zero. Callers use this for capsules: passing half the height gives fully rounded
    // ends.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    // Starts a fresh sub-path and paints nothing, so two rectangles can share one fill, as the
    // pause bars do. The corner arcs run clockwise from the top right, and cairo draws the
    // straight sides between them by itself.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb color, bool bold) {
    // cairo's simple font selection substitutes another face when this one is not installed. Text
    // would then differ in shape and width between build machines, although it stays centred
    // because it is measured afterwards.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the visible ink, not the advance box or baseline. With a width of 20 and a bearing
    // of 2 the pen starts at cx - 12, so the ink runs from cx - 10 to cx + 10.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    // Taking the glyphs as a path, instead of showing the text directly, is what allows the fill
    // and the ink outline on the same letters. The outline is an eighteenth of the size but at
    // least 1, so size 36 gets 2.
    cairo_text_path(cr, text.c_str());
    setColor(cr, color);
    cairo_fill_preserve(cr);
    setColor(cr, kInk);
    cairo_set_line_width(cr, std::max(1.0, size / 18));
    cairo_stroke(cr);
}

// size is the radius of a normal eye, and the pair is spaced 1.1 size to either side of cx,
// leaving a small gap. lookX and lookY run from -1 to 1 and affect open eyes alone; the closed,
// happy, hurt and dizzy moods ignore them. The path must be empty on entry, as some moods begin
// with a bare arc.
void drawEyes(cairo_t* cr, double cx, double cy, double size, double lookX, double lookY, int mood) {
    for (int side : {-1, 1}) {
        double x = cx + side * size * 1.1;
        switch (mood) {
            case kMoodClosed:
                // The arc passes through the bottom of its circle, giving a drooping lid. The
                // happy mood below uses the mirrored range through the top, giving a raised curve.
                cairo_arc(cr, x, cy - size * 0.2, size * 0.7, kPi * 0.15, kPi * 0.85);
                stroke(cr, kInk, std::max(2.0, size * 0.3));
                break;
            case kMoodHappy:
                cairo_arc(cr, x, cy + size * 0.3, size * 0.7, kPi * 1.15, kPi * 1.85);
                stroke(cr, kInk, std::max(2.0, size * 0.3));
                break;
            case kMoodHurt:
                line(cr, x - size * 0.6, cy - size * 0.6, x + size * 0.6, cy + size * 0.6, kInk,
                     std::max(2.0, size * 0.3));
                line(cr, x + size * 0.6, cy - size * 0.6, x - size * 0.6, cy + size * 0.6, kInk,
                     std::max(2.0, size * 0.3));
                break;
            case kMoodDizzy:
                cairo_move_to(cr, x, cy);
                for (int i = 1; i < 20; ++i) {
                    // Nineteen steps of 0.7 radians wind a little over two turns while the radius
                    // grows evenly to about 0.86 size. Multiplying the angle by side makes the
                    // second spiral the mirror image of the first.
                    double a = i * 0.7, r = size * 0.9 * i / 20;
                    cairo_line_to(cr, x + r * std::cos(a * side), cy + r * std::sin(a * side));
                }
                stroke(cr, kInk, std::max(1.5, size * 0.2));
                break;
            default: {
                double r = mood == kMoodAfraid ? size * 1.15 : size;
                circle(cr, x, cy, r);
                fillAndOutline(cr, kWhite, 1, std::max(1.5, size * 0.22));
                double pr = mood == kMoodAfraid ? size * 0.3 : size * 0.5;
                // The pupil travels at most 0.8 of the free space, so it stays inside the white.
                // For size 10 and lookX = 1 the white has radius 10 and the pupil 5: it moves by 4
                // and its edge reaches 9.
                circle(cr, x + lookX * (r - pr) * 0.8, cy + lookY * (r - pr) * 0.8, pr);
                setColor(cr, kInk);
                cairo_fill(cr);
                if (mood == kMoodAngry) {  // brows down towards the middle
                    line(cr, x - side * size * 1.1, cy - size * 1.5, x + side * size * 0.2, cy - size * 0.8,
                         kInk, std::max(2.0, size * 0.35));
                } else if (mood == kMoodSad) {
                    line(cr, x - side * size * 0.9, cy - size * 0.9, x + side * size * 0.4, cy - size * 1.4,
                         kInk, std::max(2.0, size * 0.3));
                }
            }
        }
    }
}

namespace {

// --- level backgrounds: the far sky picture and the near hills of volumes 1 to 4 ---

// Height (fraction of the frame) of a rolling ridge at x. Made of whole waves across the width, so the
// picture's two ends meet: volume 2 lays two near pictures side by side.
double ridgeAt(double x, double W, double top, double wave, int seed) {
    const double t = 2 * kPi * x / W;
    // The three amplitudes add up to 0.5, so the bracket stays within 0 and 1 and the result
    // between top and top + wave. Larger values are lower in the picture. The multipliers 2, 3 and
    // 7 must stay whole numbers, or the two ends would no longer meet; seed merely shifts the
    // waves.
    return top + wave * (0.5 + 0.28 * std::sin(2 * t + seed) + 0.14 * std::sin(3 * t + 2.1 * seed) +
                         0.08 * std::sin(7 * t + 0.7 * seed));
}

void ridgePath(cairo_t* cr, double W, double H, double top, double wave, int seed) {
    cairo_new_path(cr);
    cairo_move_to(cr, -8, H + 8);
    for (int i = 0; i <= 160; ++i) {
        const double x = W * i / 160;
        // The first and last points are pushed 8 points outside the frame but keep the height of x
        // = 0 and x = W. The outline's vertical sides and base then fall out of view, while the
        // visible ridge still meets itself at the seam.
        cairo_line_to(cr, i == 0 ? -8 : i == 160 ? W + 8 : x, H * ridgeAt(x, W, top, wave, seed));
    }
    cairo_line_to(cr, W + 8, H + 8);
    cairo_close_path(cr);
}

// ink is the opacity of the outline, not a colour or width; distant ridges pass low values so that
// their edges look faint. top and wave are fractions of H, as in ridgeAt.
void ridge(cairo_t* cr, double W, double H, double top, double wave, int seed, Rgb fill, double ink) {
    ridgePath(cr, W, H, top, wave, seed);
    setColor(cr, fill, 1);
    cairo_fill_preserve(cr);
    setColor(cr, kInk, ink);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void cloud(cairo_t* cr, double x, double y, double s) {
    circle(cr, x - s * 0.9, y + s * 0.15, s * 0.55);
    circle(cr, x, y - s * 0.2, s * 0.8);
    circle(cr, x + s * 0.95, y + s * 0.1, s * 0.6);
    // Joins the three puffs into one body with a flat base: circles and rectangle all end 0.7 s
    // below y. They form one path because the white is slightly translucent, and separate fills
    // would show their overlaps.
    cairo_rectangle(cr, x - s * 0.9, y + s * 0.1, s * 1.85, s * 0.6);
    setColor(cr, kWhite, 0.92);
    cairo_fill(cr);
    // A soft underside, as the other flat pictures shade.
    cairo_rectangle(cr, x - s * 1.45, y + s * 0.5, s * 2.95, s * 0.2);
    setColor(cr, hexColor(0xb3c7d6), 0.5);
    cairo_fill(cr);
}

void roundTree(cairo_t* cr, double x, double ground, double s, Rgb leaves) {
    // The trunk reaches from 0.1 s below ground up into the crown, which is painted afterwards and
    // hides its top. The whole tree stands about 1.95 s above ground.
    cairo_rectangle(cr, x - s * 0.12, ground - s * 1.1, s * 0.24, s * 1.2);
    fillAndOutline(cr, hexColor(0x795548), 1, 2.5);
    circle(cr, x, ground - s * 1.35, s * 0.6);
    fillAndOutline(cr, leaves, 1, 2.5);
    circle(cr, x - s * 0.18, ground - s * 1.55, s * 0.18);
    setColor(cr, lighter(leaves, 0.3), 0.8);
    cairo_fill(cr);
}

void pineTree(cairo_t* cr, double x, double ground, double s, Rgb needles) {
    cairo_rectangle(cr, x - s * 0.1, ground - s * 0.5, s * 0.2, s * 0.6);
    fillAndOutline(cr, hexColor(0x5d4037), 1, 2.5);
    for (int k = 0; k < 3; ++k) {
        // Bases sit 0.4, 0.85 and 1.3 s above ground while each tier is 0.75 s tall, so neighbours
        // overlap by 0.3 s. The half-widths shrink from 0.6 to 0.32 s. Going upwards in the loop
        // puts each higher tier in front of the one below.
        const double base = ground - s * (0.4 + 0.45 * k), half = s * (0.6 - 0.14 * k);
        cairo_move_to(cr, x - half, base);
        cairo_line_to(cr, x, base - s * 0.75);
        cairo_line_to(cr, x + half, base);
        cairo_close_path(cr);
        fillAndOutline(cr, needles, 1, 2.5);
    }
}

void factory(cairo_t* cr, double x, double ground, double s, Rgb wall) {
    // Painted before the wall, whose top edge hides the chimney's foot. It stands 1.5 s above
    // ground, and the smoke below starts just over it.
    cairo_rectangle(cr, x + s * 0.15, ground - s * 1.5, s * 0.22, s * 1.0);  // chimney
    fillAndOutline(cr, darker(wall, 0.15), 1, 2.5);
    cairo_move_to(cr, x, ground + 4);
    cairo_line_to(cr, x, ground - s * 0.7);
    // Each tooth climbs 0.3 s over a run of 0.4 s and then drops straight down, so three teeth
    // fill the 1.2 s width exactly. The walls continue 4 points below ground to leave no gap on
    // uneven hills.
    for (int k = 0; k < 3; ++k) {  // saw-tooth roof
        cairo_line_to(cr, x + s * (0.4 * k + 0.4), ground - s * 1.0);
        cairo_line_to(cr, x + s * (0.4 * k + 0.4), ground - s * 0.7);
    }
    cairo_line_to(cr, x + s * 1.2, ground + 4);
    cairo_close_path(cr);
    fillAndOutline(cr, wall, 1, 2.5);
    for (int k = 0; k < 3; ++k) {
        cairo_rectangle(cr, x + s * (0.4 * k + 0.12), ground - s * 0.45, s * 0.16, s * 0.16);
        setColor(cr, hexColor(0xffe082), 0.9);
        cairo_fill(cr);
    }
    // Puffs rise by 0.3 s, widen and fade from 0.7 to 0.4. The highest reaches almost 2.6 s above
    // ground, which is the room a factory needs over its base line.
    for (int k = 0; k < 3; ++k) {  // smoke
        circle(cr, x + s * (0.3 + 0.15 * k), ground - s * (1.75 + 0.3 * k), s * (0.12 + 0.05 * k));
        setColor(cr, hexColor(0xeceff1), 0.7 - 0.15 * k);
        cairo_fill(cr);
    }
}

// The far picture: sky, sun or moon, clouds and two distant ridges. The screen shows only part of it
// (its top in volumes 1 to 3, its middle in volume 4), so the ridges sit where each volume's view falls.
void paintBackFar(cairo_t* cr, double W, double H, int vol) {
    static const unsigned skyTop[] = {0x4fc3f7, 0x4db6ac, 0x78909c, 0x1a237e};
    static const unsigned skyLow[] = {0xe1f5fe, 0xe0f2f1, 0xd7ccc8, 0x5c6bc0};
    static const unsigned hill[] = {0x9ccc65, 0x66bb6a, 0xa1887f, 0x1a237e};
    static const double top[] = {0.44, 0.28, 0.34, 0.5};  // first ridge's top, fraction of the picture
    // The clamp protects the table lookups alone; tests further down compare the original vol, so
    // a number outside 1 to 4 gets table colours but none of the volume-specific extras.
    const int i = std::clamp(vol, 1, 4) - 1;
    // The gradient ends 0.15 H below the first ridge's top, and that ridge dips at most 0.14 H
    // below it. The horizon colour is therefore reached right where the hills begin, and cairo
    // carries the end colour on below.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H * (top[i] + 0.15));
    Rgb a = hexColor(skyTop[i]), b = hexColor(skyLow[i]);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // Drops our reference. The context holds its own while the pattern is its source, so the fill
    // was unaffected, and without this call each picture would leak a pattern.
    cairo_pattern_destroy(g);

    if (vol == 4) {
        for (int k = 0; k < 90; ++k) {  // stars, on a fixed scatter
            // Stepping by 211 and 137 with a remainder spreads the stars without a random
            // generator. They cover heights from 0.2 H to 0.52 H. Both divisors must be at least 1
            // after truncation, so the picture cannot be tiny.
            const double x = (k * 211) % int(W), y = H * 0.2 + (k * 137) % int(H * 0.32);
            circle(cr, x, y, 1.2 + (k % 3) * 0.6);
            setColor(cr, kWhite, 0.85);
            cairo_fill(cr);
        }
        circle(cr, W * 0.15, H * 0.3, H * 0.04);
        fillAndOutline(cr, hexColor(0xfff9c4), 1, 3);
        circle(cr, W * 0.15 + H * 0.012, H * 0.3 - H * 0.008, H * 0.01);
        setColor(cr, hexColor(0xe6ddb0), 1);
        cairo_fill(cr);
    } else {
        if (vol == 1) {
            circle(cr, W * 0.8, H * 0.12, H * 0.06);
            fillAndOutline(cr, hexColor(0xffee58), 1, 3);
        }
        // Heights are scaled by top / 0.44, so clouds keep clear of ridges that start higher: in
        // volume 2 a height of 0.2 becomes 0.127. The last size is an unused filler for volume 4,
        // which shows stars instead.
        const double cloudY[] = {0.08, 0.16, 0.1, 0.2, 0.06}, cloudSize[] = {0.05, 0.028, 0.034, 0};
        for (int k = 0; k < 5; ++k)
            cloud(cr, W * (0.1 + 0.2 * k) + 30 * (k % 2), H * cloudY[k] * (top[i] / 0.44), H * cloudSize[i]);
    }

    const double haze = vol == 4 ? 0.3 : 0.55;  // distance fades the ridges towards the sky
    // Both ridges start from one hill colour and differ in haze: the far one is blended 0.55
    // towards the horizon colour and the near one 0.3, or 0.3 and 0.05 at night in volume 4.
    const Rgb far = mix(hexColor(hill[i]), b, haze), near = mix(hexColor(hill[i]), b, haze - 0.25);
    ridge(cr, W, H, top[i], 0.14, 1 + vol, far, 0.25);
    if (vol == 3)
        for (int k = 0; k < 4; ++k) {
            const double x = W * (0.12 + 0.24 * k);
            // Each factory stands on the near ridge's own height, plus 6 points so that its foot
            // is buried. The three ridge arguments must equal those of the near ridge drawn below,
            // which has to come after the factories to cover their bases.
            factory(cr, x, H * ridgeAt(x, W, top[i] + 0.05, 0.08, 4 + vol) + 6, H * 0.07,
                    mix(near, kInk, 0.2));
        }
    ridge(cr, W, H, top[i] + 0.05, 0.08, 4 + vol, near, 0.3);
}

// The near picture: a rolling band of hills with trees along it; transparent above. Its lower part lies
// under the level's ground, so what shows is the top third.
void paintBackNear(cairo_t* cr, double W, double H, int vol) {
    static const unsigned hill[] = {0x7cb342, 0x43a047, 0x9c8670, 0x303f9f};
    const int i = std::clamp(vol, 1, 4) - 1;
    static const double tops[] = {0.27, 0.22, 0.45, 0.3};  // the hills' top, by how much each volume shows
    const double top = tops[i], wave = 0.13;
    const Rgb fill = hexColor(hill[i]);
    // Trees first, their trunks hidden by the hill in front.
    for (int k = 0; k < 8; ++k) {
        const double x = W * (k + 0.35) / 8 + 17 * (k % 3);
        const double ground = H * ridgeAt(x, W, top, wave, 3 + vol) + H * 0.06;
        const double s = H * (0.1 + 0.02 * (k % 3));
        if (vol == 2)
            pineTree(cr, x, ground, s, hexColor(0x2e7d32));
        else if (vol == 1)
            roundTree(cr, x, ground, s, hexColor(0x558b2f));
        else if (k % 2 == 0)
            roundTree(cr, x, ground, s * 0.8, vol == 3 ? hexColor(0x827717) : hexColor(0x283593));
        else if (vol == 3)
            factory(cr, x, ground, s * 0.9, hexColor(0x90a4ae));
    }
    ridge(cr, W, H, top, wave, 3 + vol, fill, 0.6);
    // A lighter rim along the top, the flat pictures' usual highlight.
    cairo_new_path(cr);
    for (int k = 0; k <= 160; ++k) {
        const double x = W * k / 160, y = H * ridgeAt(x, W, top, wave, 3 + vol) + 7;
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    stroke(cr, lighter(fill, 0.35), 5, 0.8);
    // Below the line where the levels' ground stands (a ground top at 300 file units, at the picture's
    // scale in the level) the picture is dark soil: the ground hides it, and a pit shows it as a hole.
    static const double groundRows[] = {0.4425, 0.3462, 0.5824, 1.0};
    const double g = H * groundRows[i];
    if (g < H) {
        cairo_pattern_t* soil = cairo_pattern_create_linear(0, g + H * 0.005, 0, H);
        const Rgb earth = hexColor(0x3e2a1f), deep = hexColor(0x0d0806);
        cairo_pattern_add_color_stop_rgba(soil, 0, earth.r, earth.g, earth.b, 0);
        cairo_pattern_add_color_stop_rgba(soil, 0.04, earth.r, earth.g, earth.b, 1);
        cairo_pattern_add_color_stop_rgba(soil, 0.6, deep.r, deep.g, deep.b, 1);
        cairo_pattern_add_color_stop_rgba(soil, 1, deep.r, deep.g, deep.b, 1);
        cairo_rectangle(cr, 0, g + H * 0.005, W, H - g - H * 0.005);
        cairo_set_source(cr, soil);
        cairo_fill(cr);
        cairo_pattern_destroy(soil);
    }
}
}  // namespace

void paintFrame(cairo_t* cr, const ArtRow& row, int n) {
    const int w = row.w, h = row.h, v = row.variant;
    const double W = w, H = h;
    switch (row.paint) {
        case Paint::Ball:
            paintBall(cr, w, h, v, n);
            break;
        case Paint::PlayerShared:
            paintPlayerShared(cr, w, h, n);
            break;
        case Paint::Girl:
            paintGirl(cr, w, h, n);
            break;
        case Paint::Box:
            paintBox(cr, w, h, v, n);
            break;
        case Paint::Boss:
            paintBoss(cr, w, h, v, n);
            break;
        case Paint::Electric: {
            // A ring of sparks turning around the alien: frame 33 is the calm ring.
            double cx = W / 2, cy = H / 2, r = W / 2 - 6;
            circle(cr, cx, cy, r);
            stroke(cr, hexColor(0x66ffff), 3, n == 33 ? 0.35 : 0.6);
            for (int i = 0; i < 6; ++i) {
                double a = i * kPi / 3 + n * 0.19;
                double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
                cairo_move_to(cr, x, y);
                for (int k = 1; k <= 3; ++k)
                    cairo_line_to(cr, cx + (r - k * 5) * std::cos(a + k * 0.12),
                                  cy + (r - k * 5) * std::sin(a + k * 0.12) + (k % 2 ? 3 : -3));
                stroke(cr, kWhite, 2, n == 33 ? 0.4 : 0.9);
            }
            break;
        }
        case Paint::LaserSplash:
        case Paint::SplashRound:
        case Paint::SplashEmitter: {
            double cx = W / 2, cy = row.paint == Paint::LaserSplash ? H * 0.75 : H / 2;
            double R = W * (0.25 + 0.05 * (n % 4)), r = R * 0.45;
            starPath(cr, cx, cy, R, r, 8, n * 0.3);
            fillAndOutline(cr, hexColor(0x66ffff), 0.85, 1.5);
            circle(cr, cx, cy, r * 0.8);
            setColor(cr, kWhite);
            cairo_fill(cr);
            break;
        }
        case Paint::Thorn:
            starPath(cr, W / 2, H / 2, W / 2 - 1, W / 4, 6);
            fillAndOutline(cr, hexColor(0xe0e0e0), 1, 1.5);
            break;
        case Paint::Bullet:
            circle(cr, W / 2, H / 2, W / 2 - 2);
            fillAndOutline(cr, hexColor(0xff7043), 1, 2);
            circle(cr, W / 2 - 2, H / 2 - 2, 2);
            setColor(cr, kWhite, 0.8);
            cairo_fill(cr);
            break;
        case Paint::Stone:
            cairo_move_to(cr, W * 0.15, H * 0.7);
            cairo_line_to(cr, W * 0.3, H * 0.2);
            cairo_line_to(cr, W * 0.7, H * 0.12);
            cairo_line_to(cr, W * 0.9, H * 0.55);
            cairo_line_to(cr, W * 0.7, H * 0.9);
            cairo_line_to(cr, W * 0.3, H * 0.9);
            cairo_close_path(cr);
            fillAndOutline(cr, hexColor(0x8d8d8d));
            break;
        case Paint::DangerStones:
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, W * (0.05 + i * 0.3), H - 3);
                cairo_line_to(cr, W * (0.18 + i * 0.3), H * 0.1);
                cairo_line_to(cr, W * (0.33 + i * 0.3), H - 3);
                cairo_close_path(cr);
            }
            fillAndOutline(cr, hexColor(0x757575));
            break;
        case Paint::Cage:
            roundedRect(cr, 4, 4, W - 8, H - 8, 8);
            stroke(cr, kInk, 6);
            for (int i = 1; i < 6; ++i)
                line(cr, W * i / 6, 6, W * i / 6, H - 6, hexColor(0x78909c), 5);
            roundedRect(cr, 4, 4, W - 8, H - 8, 8);
            stroke(cr, hexColor(0x90a4ae), 3);
            break;
        case Paint::Flag:
            paintFlag(cr, w, h, n);
            break;
        case Paint::Stick:
            roundedRect(cr, 1.5, 1.5, W - 3, H - 3, 3);
            fillAndOutline(cr, hexColor(0x8d6e63), 1, 2);
            break;
        case Paint::Star:
            starPath(cr, W / 2, H / 2 + 1, W / 2 - 3, W / 4.5, 5);
            fillAndOutline(cr, hexColor(0xffd600));
            starPath(cr, W / 2, H / 2 + 1, W / 5, W / 11, 5);
            setColor(cr, kWhite, 0.6);
            cairo_fill(cr);
            break;
        case Paint::FloorButton: {
            bool hold = v >= 2, right = v % 2 == 1;
            roundedRect(cr, 2, H * 0.5, W - 4, H * 0.5 - 2, 4);
            fillAndOutline(cr, hexColor(0x616161));
            roundedRect(cr, W * 0.15, 3, W * 0.7, H * 0.55, 6);
            fillAndOutline(cr, hold ? hexColor(0xffa000) : hexColor(0xe53935));
            cairo_move_to(cr, W / 2 + (right ? 8 : -8), H * 0.3);
            cairo_line_to(cr, W / 2 + (right ? -6 : 6), H * 0.15);
            cairo_line_to(cr, W / 2 + (right ? -6 : 6), H * 0.45);
            cairo_close_path(cr);
            setColor(cr, kWhite);
            cairo_fill(cr);
            break;
        }
        case Paint::Lamp: {
            static const unsigned colors[] = {0x9e9e9e, 0x43a047, 0xe53935};
            circle(cr, W / 2, H / 2, W / 2 - 2);
            fillAndOutline(cr, hexColor(colors[std::clamp(n - 1, 0, 2)]), 1, 2);
            break;
        }
        case Paint::BigButton:
            roundedRect(cr, 2, H * 0.45, W - 4, H * 0.55 - 2, 4);
            fillAndOutline(cr, hexColor(0x616161));
            roundedRect(cr, W * 0.1, 3, W * 0.8, H * 0.6, 10);
            fillAndOutline(cr, hexColor(0xe53935));
            break;
        case Paint::Door:
        case Paint::KeyDoor: {
            Rgb c = row.paint == Paint::Door ? hexColor(0x78909c) : hexColor(0x8d6e63);
            roundedRect(cr, 2, 2, W - 4, H - 4, 4);
            fillAndOutline(cr, c);
            for (double y = 16; y < H - 8; y += 24)
                line(cr, 6, y, W - 6, y, darker(c, 0.25), 2);
            break;
        }
        case Paint::Press:
            roundedRect(cr, 2, 2, W - 4, H - 4, 4);
            fillAndOutline(cr, hexColor(0x546e7a));
            for (double x = 10; x < W - 6; x += 14)
                line(cr, x, H - 10, x + 7, H - 3, hexColor(0xffeb3b), 3);
            break;
        case Paint::PressPatch:
            roundedRect(cr, 2, 2, W - 4, H - 4, 3);
            fillAndOutline(cr, hexColor(0x37474f), 1, 2);
            break;
        case Paint::PressBase:
            roundedRect(cr, 2, 2, W - 4, H - 4, 4);
            fillAndOutline(cr, hexColor(0x455a64));
            break;
        case Paint::SteelPlank:
            roundedRect(cr, 2, 2, W - 4, H - 4, 4);
            fillAndOutline(cr, hexColor(0x90a4ae));
            for (double x = 12; x < W; x += 40) {
                circle(cr, x, H / 2, 2.5);
                setColor(cr, hexColor(0x546e7a));
                cairo_fill(cr);
            }
            break;
        case Paint::Belt:
            roundedRect(cr, 1.5, 1.5, W - 3, H - 3, H / 2 - 2);
            fillAndOutline(cr, hexColor(0x424242));
            // Seven ribs to every 118 points: the conveyor wraps its belt by that length, unseen.
            for (double x = 8; x < W; x += 118.0 / 7)
                line(cr, x, 6, x + 8, H - 6, hexColor(0x757575), 3);
            break;
        case Paint::Wheel:
            paintWheel(cr, w, h, v);
            break;
        case Paint::Turret:
            // Hung from its mount on the top edge; the housing turns about the picture's centre, where the
            // barrel is pinned.
            roundedRect(cr, 8, 2, W - 16, 10, 3);
            fillAndOutline(cr, hexColor(0x37474f));
            circle(cr, W / 2, H / 2, W / 2 - 8);
            fillAndOutline(cr, hexColor(0x546e7a));
            circle(cr, W / 2, H / 2, 7);
            fillAndOutline(cr, hexColor(0x66ffff), 1, 2);
            break;
        case Paint::Barrel:
            // Pinned at the picture's centre and pointing down, its muzzle where the beam starts.
            roundedRect(cr, 3, H / 2 - 4, W - 6, H / 2, 4);
            fillAndOutline(cr, hexColor(0x37474f), 1, 2.5);
            roundedRect(cr, 1, H - 14, W - 2, 12, 3);
            fillAndOutline(cr, hexColor(0x263238), 1, 2);
            break;
        case Paint::LaserSwitch:
            cairo_move_to(cr, W / 2, 3);
            cairo_line_to(cr, W - 3, H - 3);
            cairo_line_to(cr, 3, H - 3);
            cairo_close_path(cr);
            fillAndOutline(cr, v ? hexColor(0xffa000) : hexColor(0xe53935));
            drawText(cr, v ? "T" : "!", W / 2, H * 0.62, H * 0.42, kWhite);
            break;
        case Paint::LaserEmitter:
            roundedRect(cr, v ? 14 : 2, 2, W - 16, H - 4, 5);
            fillAndOutline(cr, hexColor(0x546e7a));
            circle(cr, v ? 10 : W - 10, H / 2, 6);
            fillAndOutline(cr, hexColor(0x66ffff), 1, 2);
            break;
        case Paint::Blade:
            starPath(cr, W / 2, H / 2, W / 2 - 2, W / 2 - 12, 16);
            fillAndOutline(cr, hexColor(0xcfd8dc));
            circle(cr, W / 2, H / 2, W / 8);
            fillAndOutline(cr, hexColor(0x546e7a));
            break;
        case Paint::GunEmitter:
            roundedRect(cr, 4, 8, W - 8, H - 12, 6);
            fillAndOutline(cr, hexColor(0x5d4037));
            roundedRect(cr, W / 2 - 6, 2, 12, 14, 3);
            fillAndOutline(cr, n == 2 ? hexColor(0xff7043) : hexColor(0x3e2723), 1, 2);
            break;
        case Paint::DecorLight:
            circle(cr, W / 2, H / 2, W / 2 - 3);
            fillAndOutline(cr, n == 1 ? hexColor(0xffeb3b) : hexColor(0xff7043), 1, 2);
            break;
        case Paint::Beam:
            woodRect(cr, 2, 2, W - 4, H - 4, hexColor(0xa1887f));
            break;
        case Paint::Chain:
            roundedRect(cr, 3, 2, W - 6, H - 4, (W - 6) / 2);
            stroke(cr, kInk, 5);
            roundedRect(cr, 3, 2, W - 6, H - 4, (W - 6) / 2);
            stroke(cr, hexColor(0x9e9e9e), 3);
            break;
        case Paint::Sphere:
            circle(cr, W / 2, H / 2, W / 2 - 3);
            fillAndOutline(cr, hexColor(0x78909c));
            circle(cr, W * 0.38, H * 0.35, W * 0.12);
            setColor(cr, kWhite, 0.5);
            cairo_fill(cr);
            break;
        case Paint::SpeedUp:
            roundedRect(cr, 2, H * 0.55, W - 4, H * 0.45 - 2, 5);
            fillAndOutline(cr, hexColor(0x424242));
            for (int i = 0; i < 3; ++i) {
                double x = 14 + i * 26;
                bool lit = i < n;
                cairo_move_to(cr, x, 6);
                cairo_line_to(cr, x + 16, H * 0.3);
                cairo_line_to(cr, x, H * 0.55);
                stroke(cr, lit ? hexColor(0x76ff03) : hexColor(0x33691e), 6);
            }
            break;
        case Paint::Gravity: {
            circle(cr, W / 2, H / 2, W / 2 - 3);
            fillAndOutline(cr, hexColor(0x311b92));
            for (int i = 0; i < 3; ++i) {
                double y = H * 0.72 - i * H * 0.2;
                bool lit = i < n;
                cairo_move_to(cr, W * 0.3, y);
                cairo_line_to(cr, W * 0.5, y - H * 0.14);
                cairo_line_to(cr, W * 0.7, y);
                stroke(cr, lit ? hexColor(0xff1744) : hexColor(0x7f0000), 5);
            }
            break;
        }
        case Paint::Teleport: {
            Rgb c = v ? hexColor(0x00bcd4) : hexColor(0xab47bc);
            cairo_save(cr);
            cairo_translate(cr, W / 2, H / 2);
            cairo_scale(cr, 1, H / W);
            circle(cr, 0, 0, W / 2 - 4);
            cairo_restore(cr);
            fillAndOutline(cr, darker(c, 0.3));
            for (int i = 3; i >= 1; --i) {
                cairo_save(cr);
                cairo_translate(cr, W / 2, H / 2);
                cairo_scale(cr, 1, H / W);
                circle(cr, 0, 0, (W / 2 - 4) * i / 4);
                cairo_restore(cr);
                setColor(cr, lighter(c, 0.2 * (3 - i)), 0.8);
                cairo_fill(cr);
            }
            break;
        }
        case Paint::Lock:
            roundedRect(cr, W * 0.15, H * 0.42, W * 0.7, H * 0.5, 4);
            fillAndOutline(cr, hexColor(0xffc107), 1, 2.5);
            cairo_arc(cr, W / 2, H * 0.42, W * 0.22, kPi, 2 * kPi);
            stroke(cr, kInk, 4);
            drawText(cr, std::to_string(v), W / 2, H * 0.67, H * 0.35, kWhite);
            break;
        case Paint::Key:
            paintKey(cr, w, h, v);
            break;
        case Paint::Weed:
            for (int i = 0; i < 3; ++i) {
                double x = W * (0.3 + 0.2 * i);
                cairo_move_to(cr, x, H);
                cairo_curve_to(cr, x - 12, H * 0.6, x + 12, H * 0.4, x - 4 + i * 4, H * (0.05 + 0.1 * i));
                stroke(cr, kInk, 7);
                cairo_move_to(cr, x, H);
                cairo_curve_to(cr, x - 12, H * 0.6, x + 12, H * 0.4, x - 4 + i * 4, H * (0.05 + 0.1 * i));
                stroke(cr, hexColor(0x2e7d32), 4);
            }
            break;
        case Paint::WaterHide:
            roundedRect(cr, 0, 0, W, H, 10);
            setColor(cr, hexColor(0x1565c0), 0.55);
            cairo_fill(cr);
            break;
        case Paint::WaterLine:
            cairo_rectangle(cr, 0, 0, W, H);
            setColor(cr, hexColor(0x90caf9), 0.8);
            cairo_fill(cr);
            break;
        case Paint::Sign:
            roundedRect(cr, 3, 3, W - 6, H - 6, 10);
            fillAndOutline(cr, v ? hexColor(0x43a047) : hexColor(0xc62828));
            drawText(cr, v ? "EXIT" : "BOSS", W / 2, H / 2, H * 0.45, kWhite);
            break;
        case Paint::Arrow:
            cairo_move_to(cr, 4, H * 0.3);
            cairo_line_to(cr, W * 0.6, H * 0.3);
            cairo_line_to(cr, W * 0.6, 4);
            cairo_line_to(cr, W - 4, H / 2);
            cairo_line_to(cr, W * 0.6, H - 4);
            cairo_line_to(cr, W * 0.6, H * 0.7);
            cairo_line_to(cr, 4, H * 0.7);
            cairo_close_path(cr);
            fillAndOutline(cr, hexColor(0xffeb3b));
            break;
        case Paint::Cargo:
            roundedRect(cr, 3, 3, W - 6, H - 6, 6);
            fillAndOutline(cr, v == 2 ? hexColor(0xa1887f) : hexColor(0x90a4ae));
            if (v == 1) {  // thorns on top: deadly
                for (double x = 8; x < W - 8; x += 16) {
                    cairo_move_to(cr, x, 6);
                    cairo_line_to(cr, x + 8, 0);
                    cairo_line_to(cr, x + 16, 6);
                }
                fillAndOutline(cr, hexColor(0xe0e0e0), 1, 1.5);
            }
            break;
        case Paint::Cabin:
            roundedRect(cr, 4, 4, W - 8, H - 8, 10);
            fillAndOutline(cr, hexColor(0xffb300));
            roundedRect(cr, W * 0.2, H * 0.2, W * 0.6, H * 0.35, 6);
            fillAndOutline(cr, hexColor(0xb3e5fc));
            break;
        case Paint::Lantern: {
            // Lights up over its 14 frames and dims back.
            double glow = 1 - std::fabs(n - 7.5) / 7.5;
            roundedRect(cr, W * 0.2, H * 0.25, W * 0.6, H * 0.65, 6);
            fillAndOutline(cr, mix(hexColor(0x8d8d5a), hexColor(0xfff176), glow));
            line(cr, W / 2, 2, W / 2, H * 0.25, kInk, 3);
            break;
        }
        case Paint::Swing:
            cairo_move_to(cr, W / 2, 4);
            cairo_line_to(cr, W - 4, H - 4);
            cairo_line_to(cr, 4, H - 4);
            cairo_close_path(cr);
            fillAndOutline(cr, hexColor(0x8d6e63));
            break;
        case Paint::Heart: {
            // Frame 1 the full heart, frame 2 the empty one behind it.
            Rgb c = n == 2 ? hexColor(0x616161) : v ? hexColor(0x212121) : hexColor(0xe53935);
            cairo_move_to(cr, W / 2, H - 4);
            cairo_curve_to(cr, 2, H * 0.55, 2, 4, W / 2, H * 0.3);
            cairo_curve_to(cr, W - 2, 4, W - 2, H * 0.55, W / 2, H - 4);
            cairo_close_path(cr);
            fillAndOutline(cr, c, n == 2 ? 0.6 : 1);
            break;
        }
        case Paint::Bar:
            roundedRect(cr, 2, 2, W - 4, H - 4, H / 2 - 2);
            fillAndOutline(cr, hexColor(0x37474f));
            break;
        case Paint::Grink:
            roundedRect(cr, 0, 0, W, H, H / 2);
            setColor(cr, hexColor(0xffc400));
            cairo_fill(cr);
            break;
        case Paint::Medal:
        case Paint::Watch: {
            static const unsigned colors[] = {0xcd7f32, 0xc0c0c0, 0xffd700};
            Rgb c = hexColor(colors[std::clamp(n - 1, 0, 2)]);
            circle(cr, W / 2, H / 2, W / 2 - 3);
            fillAndOutline(cr, c);
            if (row.paint == Paint::Medal) {
                starPath(cr, W / 2, H / 2, W * 0.28, W * 0.12, 5);
                setColor(cr, kWhite, 0.8);
                cairo_fill(cr);
            } else {
                line(cr, W / 2, H / 2, W / 2, H * 0.22, kInk, 3);
                line(cr, W / 2, H / 2, W * 0.72, H / 2, kInk, 3);
            }
            break;
        }
        case Paint::AchIcon: {
            Rgb c = hexColor(0xfb8c00);
            roundedRect(cr, 3, 3, W - 6, H - 6, 8);
            fillAndOutline(cr, mix(c, hexColor(0x1e88e5), (n % 5) / 5.0));
            drawText(cr, std::to_string(n), W / 2, H / 2, H * 0.42, kWhite);
            break;
        }
        case Paint::UiButton:
            paintUiButton(cr, w, h, v, n);
            break;
        case Paint::Bush:
            for (int i = 0; i < 4; ++i)
                circle(cr, W * (0.2 + 0.2 * i), H * (0.6 - 0.15 * (i % 2)), W * 0.18);
            fillAndOutline(cr, v == 1 ? hexColor(0x558b2f) : hexColor(0x43a047));
            break;
        case Paint::Mushroom:
            roundedRect(cr, W * 0.38, H * 0.45, W * 0.24, H * 0.53, 5);
            fillAndOutline(cr, hexColor(0xfff3e0));
            cairo_arc(cr, W / 2, H * 0.5, W / 2 - 3, kPi, 2 * kPi);
            cairo_close_path(cr);
            fillAndOutline(cr, v ? hexColor(0xe53935) : hexColor(0x8d6e63));
            circle(cr, W * 0.35, H * 0.3, W * 0.07);
            circle(cr, W * 0.62, H * 0.22, W * 0.06);
            setColor(cr, kWhite);
            cairo_fill(cr);
            break;
        case Paint::Grass:
        case Paint::MenuGrass:
            cairo_move_to(cr, 0, H);
            for (double x = 0; x <= W; x += 10)
                cairo_line_to(cr, x, (int(x) / 10) % 2 ? H * 0.2 : H * 0.6);
            cairo_line_to(cr, W, H);
            cairo_close_path(cr);
            fillAndOutline(cr, hexColor(0x66bb6a), 1, 2);
            break;
        case Paint::LandStrip:
            cairo_rectangle(cr, 0, 24, W, H - 24);
            setColor(cr, hexColor(0x795548));
            cairo_fill(cr);
            cairo_rectangle(cr, 0, 8, W, 22);
            setColor(cr, hexColor(0x7cb342));
            cairo_fill(cr);
            line(cr, 0, 8, W, 8, kInk, 3);
            for (int i = 0; i < 12; ++i) {
                circle(cr, 40 + i * 85 + (v ? 30 : 0), 80 + (i * 37) % 140, 9);
                setColor(cr, hexColor(0x5d4037));
                cairo_fill(cr);
            }
            break;
        case Paint::CaveTile:
            cairo_rectangle(cr, 0, 0, W, H);
            setColor(cr, hexColor(0x3e2f2a));
            cairo_fill(cr);
            for (int i = 0; i < 9; ++i) {
                circle(cr, 20 + (i * 97) % 220, 20 + (i * 61) % 220, 10 + i % 3 * 6);
                setColor(cr, hexColor(0x4e3b33));
                cairo_fill(cr);
            }
            break;
        case Paint::Bat: {
            double flap = (n % 2 ? 1 : -1) * H * 0.2;
            for (int s : {-1, 1}) {
                cairo_move_to(cr, W / 2, H / 2);
                cairo_line_to(cr, W / 2 + s * W * 0.45, H / 2 - flap);
                cairo_line_to(cr, W / 2 + s * W * 0.3, H * 0.7);
                cairo_close_path(cr);
            }
            fillAndOutline(cr, hexColor(0x4a148c), 1, 2);
            circle(cr, W / 2, H / 2, H * 0.22);
            fillAndOutline(cr, hexColor(0x6a1b9a), 1, 2);
            drawEyes(cr, W / 2, H / 2, H * 0.07, 0, 0, n == 4 ? kMoodClosed : kMoodNormal);
            break;
        }
        case Paint::Decor: {
            // Small blinking machines of the volume-4 walls, a stump for volume 2.
            if (v == 9) {
                woodRect(cr, 4, H * 0.3, W - 8, H * 0.7 - 4, hexColor(0x8d6e63));
                break;
            }
            roundedRect(cr, 4, 4, W - 8, H - 8, 8);
            fillAndOutline(cr, hexColor(0x37474f));
            int lamps = v == 5 ? 0 : 3;
            for (int i = 0; i < lamps; ++i) {
                bool on = (n + i) % 3 == 0;
                circle(cr, W * (0.28 + 0.22 * i), H / 2, W * 0.08);
                fillAndOutline(cr, on ? hexColor(0x76ff03) : hexColor(0x1b5e20), 1, 1.5);
            }
            if (v == 5) drawText(cr, "4", W / 2, H / 2, H * 0.5, hexColor(0x66ffff));
            break;
        }
        case Paint::BackFar:
            paintBackFar(cr, W, H, v);
            break;
        case Paint::BackNear:
            paintBackNear(cr, W, H, v);
            break;
        case Paint::Gradient: {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
            cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.5);
            cairo_rectangle(cr, 0, 0, W, H);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            break;
        }
        case Paint::MenuBack: {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
            Rgb top = v ? hexColor(0x5c6bc0) : hexColor(0x4fc3f7),
                bottom = v ? hexColor(0x283593) : hexColor(0xb3e5fc);
            cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
            cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
            cairo_rectangle(cr, 0, 0, W, H);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            if (!v) {
                for (int i = 0; i < 6; ++i)
                    circle(cr, i * W / 5, H * 1.0, H * (0.22 + 0.05 * (i % 2)));
                setColor(cr, hexColor(0x7cb342));
                cairo_fill(cr);
            }
            break;
        }
        case Paint::Logo:
            roundedRect(cr, 6, 20, W - 12, H - 40, 40);
            fillAndOutline(cr, hexColor(0xffb300), 1, 5);
            drawText(cr, "TUMBO", W / 2, H / 2, H * 0.42, hexColor(0xe53935));
            break;
        case Paint::Character: {
            // The two menu characters: a red ball and a black ninja box.
            if (v == 0) {
                circle(cr, W / 2, H * 0.6, W * 0.4);
                fillAndOutline(cr, hexColor(0xe53935), 1, 4);
                drawEyes(cr, W / 2, H * 0.55, W * 0.08, 0.3, 0, kMoodNormal);
                drawMouth(cr, W / 2, H * 0.72, W * 0.3, kMouthGrin);
            } else {
                cairo_save(cr);
                cairo_translate(cr, W * 0.12, H * 0.3);
                paintBox(cr, int(W * 0.76), int(W * 0.76), kNinjaBox, 1);
                cairo_restore(cr);
            }
            break;
        }
        case Paint::MerchBadge:
            circle(cr, W / 2, H / 2, W / 2 - 4);
            fillAndOutline(cr, hexColor(0xffeb3b), 1, 4);
            circle(cr, W / 2, H / 2, W / 2 - 14);
            stroke(cr, hexColor(0xfb8c00), 3);
            break;
        case Paint::LangFlag: {
            static const unsigned colors[][3] = {
                {0x00247d, 0xffffff, 0xcf142b}, {0xffffff, 0x0039a6, 0xd52b1e},
                {0xde2910, 0xffde00, 0xde2910}, {0x000000, 0xdd0000, 0xffce00},
                {0x0055a4, 0xffffff, 0xef4135}, {0xaa151b, 0xf1bf00, 0xaa151b},
                {0x009246, 0xffffff, 0xce2b37}, {0x006600, 0xff0000, 0x006600}};
            const unsigned* c = colors[v % 8];
            for (int i = 0; i < 3; ++i) {
                cairo_rectangle(cr, 2, 2 + i * (H - 4) / 3, W - 4, (H - 4) / 3);
                setColor(cr, hexColor(c[i]));
                cairo_fill(cr);
            }
            cairo_rectangle(cr, 2, 2, W - 4, H - 4);
            stroke(cr, kInk, 2);
            break;
        }
        case Paint::StudioLogo:
            roundedRect(cr, 4, 4, W - 8, H - 8, 20);
            fillAndOutline(cr, hexColor(0x1e88e5));
            drawText(cr, "QUELLARY", W / 2, H / 2, H * 0.32, kWhite);
            break;
        case Paint::SmallLogo:
            roundedRect(cr, 3, 3, W - 6, H - 6, 12);
            fillAndOutline(cr, v ? hexColor(0x546e7a) : hexColor(0x8bc34a));
            drawText(cr, v ? "engine" : "Box2D", W / 2, H / 2, H * 0.36, kWhite);
            break;
        case Paint::Ring:
            circle(cr, W / 2, H / 2, W / 2 - 5);
            stroke(cr, kInk, 8);
            circle(cr, W / 2, H / 2, W / 2 - 5);
            stroke(cr, hexColor(0xffeb3b), 5);
            break;
        case Paint::Shirts:
            for (int i = 0; i < 2; ++i) {
                double x = W * (0.1 + 0.45 * i), s = W * 0.35;
                cairo_move_to(cr, x + s * 0.3, H * 0.15);
                cairo_line_to(cr, x, H * 0.3);
                cairo_line_to(cr, x + s * 0.12, H * 0.45);
                cairo_line_to(cr, x + s * 0.25, H * 0.4);
                cairo_line_to(cr, x + s * 0.25, H * 0.9);
                cairo_line_to(cr, x + s * 0.75, H * 0.9);
                cairo_line_to(cr, x + s * 0.75, H * 0.4);
                cairo_line_to(cr, x + s * 0.88, H * 0.45);
                cairo_line_to(cr, x + s, H * 0.3);
                cairo_line_to(cr, x + s * 0.7, H * 0.15);
                cairo_close_path(cr);
                fillAndOutline(cr, i ? hexColor(0x212121) : hexColor(0xe53935));
                circle(cr, x + s / 2, H * 0.5, s * 0.14);
                fillAndOutline(cr, skinColor(1), 1, 2);
            }
            break;
        case Paint::Mood: {
            // Rating faces 1 (sad) .. 5 (delighted).
            circle(cr, W / 2, H / 2, W / 2 - 4);
            fillAndOutline(cr, mix(hexColor(0x90a4ae), skinColor(1), (v - 1) / 4.0), 1, 4);
            int mood = v <= 2 ? kMoodSad : v == 5 ? kMoodHappy : kMoodNormal;
            int mouth = v == 1 ? kMouthFrown : v == 2 ? kMouthFlat : v == 5 ? kMouthGrin : kMouthSmile;
            drawEyes(cr, W / 2, H * 0.42, W * 0.09, 0, 0, mood);
            drawMouth(cr, W / 2, H * 0.68, W * 0.4, mouth);
            break;
        }
        case Paint::PressArrow:
            cairo_move_to(cr, 6, 6);
            cairo_line_to(cr, W - 6, H / 2);
            cairo_line_to(cr, 6, H - 6);
            cairo_close_path(cr);
            fillAndOutline(cr, hexColor(0xffb300));
            break;
        case Paint::Panel: {
            Rgb c = v == 0 ? hexColor(0xfafafa) : v == 1 ? hexColor(0x43a047) : hexColor(0x9e9e9e);
            roundedRect(cr, 3, 3, W - 6, H - 6, v == 0 ? 30 : 20);
            fillAndOutline(cr, c, 1, 4);
            break;
        }
        case Paint::LevelButton:
            roundedRect(cr, 6, 6 + (v ? 3 : 0), W - 12, H - 12, 22);
            fillAndOutline(cr, v ? hexColor(0xef6c00) : hexColor(0xffa726), 1, 4);
            break;
        case Paint::PageDot:
            circle(cr, W / 2, H / 2, W / 2 - 3);
            fillAndOutline(cr, v ? hexColor(0xffeb3b) : hexColor(0x9e9e9e), 1, 2);
            break;
        case Paint::Cup:
            cairo_move_to(cr, W * 0.25, H * 0.15);
            cairo_line_to(cr, W * 0.75, H * 0.15);
            cairo_curve_to(cr, W * 0.75, H * 0.6, W * 0.6, H * 0.62, W * 0.55, H * 0.65);
            cairo_line_to(cr, W * 0.55, H * 0.78);
            cairo_line_to(cr, W * 0.7, H * 0.86);
            cairo_line_to(cr, W * 0.3, H * 0.86);
            cairo_line_to(cr, W * 0.45, H * 0.78);
            cairo_line_to(cr, W * 0.45, H * 0.65);
            cairo_curve_to(cr, W * 0.4, H * 0.62, W * 0.25, H * 0.6, W * 0.25, H * 0.15);
            cairo_close_path(cr);
            fillAndOutline(cr, v ? hexColor(0x4fc3f7) : hexColor(0xffd600));
            break;
        case Paint::Space:
            cairo_rectangle(cr, 0, 0, W, H);
            setColor(cr, hexColor(0x0d1440));
            cairo_fill(cr);
            for (int i = 0; i < 90; ++i) {
                circle(cr, (i * 173) % w, (i * 311) % h, 1 + i % 2);
                setColor(cr, kWhite, 0.5 + 0.1 * (i % 5));
                cairo_fill(cr);
            }
            break;
        case Paint::Moon:
            circle(cr, W / 2, H / 2, W / 2 - 4);
            fillAndOutline(cr, hexColor(0xfff9c4));
            for (int i = 0; i < 3; ++i) {
                circle(cr, W * (0.35 + 0.15 * i), H * (0.4 + 0.12 * (i % 2)), W * 0.07);
                setColor(cr, hexColor(0xe6dfa8));
                cairo_fill(cr);
            }
            break;
        case Paint::Factory:
            cairo_move_to(cr, 0, H);
            cairo_line_to(cr, 0, H * 0.5);
            for (int i = 0; i < 4; ++i) {
                double x = i * W / 4;
                cairo_line_to(cr, x + W / 8, H * 0.3);
                cairo_line_to(cr, x + W / 8, H * 0.5);
                cairo_line_to(cr, x + W / 4, H * 0.3);
                cairo_line_to(cr, x + W / 4, H * 0.5);
            }
            cairo_line_to(cr, W, H);
            cairo_close_path(cr);
            fillAndOutline(cr, hexColor(0x5d4037));
            // Chimneys stand in the gaps between the level selection's button columns (the picture is
            // stretched across the screen), so none rises behind a button as if it sat on it.
            for (double x : {0.05, 0.2615, 0.7385}) {
                roundedRect(cr, W * (x - 0.0175), 4, W * 0.035, H * 0.4, 3);
                fillAndOutline(cr, hexColor(0x4e342e));
            }
            break;
        case Paint::Tree: {
            bool right = v >= 10;
            int i = v % 10;
            double tx = right ? W * 0.7 : W * 0.3;
            roundedRect(cr, tx - 14, H * 0.35, 28, H * 0.65, 6);
            fillAndOutline(cr, hexColor(0x6d4c41));
            for (int k = 0; k < 3; ++k)
                circle(cr, tx + (k - 1) * W * 0.2, H * (0.25 + 0.08 * (k % 2)), W * (0.28 + 0.02 * i));
            fillAndOutline(cr, mix(hexColor(0x2e7d32), hexColor(0x66bb6a), i / 3.0));
            break;
        }
        case Paint::DungeonTile:
            cairo_rectangle(cr, 0, 0, W, H);
            setColor(cr, hexColor(0x424242));
            cairo_fill(cr);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) {
                    cairo_rectangle(cr, c * W / 3 + (r % 2) * W / 6 - W / 6 + 2, r * H / 4 + 2, W / 3 - 4,
                                    H / 4 - 4);
                    setColor(cr, hexColor(0x616161));
                    cairo_fill(cr);
                }
            break;
        case Paint::CircleGrad: {
            cairo_pattern_t* g = cairo_pattern_create_radial(W / 2, H / 2, 0, W / 2, H / 2, W / 2);
            cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.85);
            cairo_rectangle(cr, 0, 0, W, H);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            break;
        }
        case Paint::BackStone:
            cairo_move_to(cr, 6, H - 3);
            cairo_curve_to(cr, 10, H * 0.2, W * 0.7, 0, W - 6, H - 3);
            cairo_close_path(cr);
            fillAndOutline(cr, hexColor(0x757575));
            break;
        case Paint::Skull:
            circle(cr, W / 2, H * 0.42, W * 0.36);
            fillAndOutline(cr, hexColor(0xeeeeee));
            roundedRect(cr, W * 0.32, H * 0.65, W * 0.36, H * 0.28, 6);
            fillAndOutline(cr, hexColor(0xeeeeee));
            circle(cr, W * 0.38, H * 0.42, W * 0.09);
            circle(cr, W * 0.62, H * 0.42, W * 0.09);
            setColor(cr, kInk);
            cairo_fill(cr);
            break;
        case Paint::MenuGround:
            roundedRect(cr, 2, 2, W - 4, H - 4, 10);
            fillAndOutline(cr, hexColor(0x5d4037));
            break;
        case Paint::MenuChain:
            for (double y = 2; y < H - 4; y += 24) {
                roundedRect(cr, 4, y, W - 8, 28, 10);
                stroke(cr, hexColor(0x9e9e9e), 4);
            }
            break;
        case Paint::SpiderNet: {
            double ox = v ? 0 : W, oy = 0;
            for (int k = 0; k < 6; ++k) {
                double a = (v ? 0 : kPi / 2) + k * kPi / 10;
                line(cr, ox, oy, ox + W * 1.2 * std::cos(a) * (v ? 1 : -1) * (v ? 1 : -1),
                     oy + H * 1.2 * std::sin(a), kWhite, 1.5, 0.7);
            }
            for (int r = 1; r <= 4; ++r) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, ox, oy, r * W / 4.5, 0, 2 * kPi);
            }
            stroke(cr, kWhite, 1.2, 0.6);
            break;
        }
        case Paint::Plain:
        default:
            roundedRect(cr, 2, 2, W - 4, H - 4, 6);
            fillAndOutline(cr, hexColor(0xbdbdbd));
            break;
    }
}

}  // namespace tools

#pragma once
// Cairo drawing of the shared art in one flat style: filled shapes with a dark outline, faces with
// round eyes, simple glyphs on round buttons.

#include <cairo.h>

#include <string>

#include "tools/make_assets/art_table.h"

namespace tools {

struct Rgb {
    double r, g, b;
};
Rgb hexColor(unsigned hex);

// Draws frame number `n` of a table row into a w x h box at the origin.
void paintFrame(cairo_t* cr, const ArtRow& row, int n);

// Shared helpers the level art uses too.
constexpr double kOutline = 3.0;
void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void fillAndOutline(cairo_t* cr, Rgb fill, double alpha = 1.0, double width = kOutline);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void drawEyes(cairo_t* cr, double cx, double cy, double size, double lookX, double lookY, int mood);
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb color,
              bool bold = true);

// Moods of drawEyes.
enum Mood { kMoodNormal, kMoodAngry, kMoodClosed, kMoodHurt, kMoodHappy, kMoodSad, kMoodAfraid, kMoodDizzy };

}  // namespace tools

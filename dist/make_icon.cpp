// Draws the desktop icon: the game's first ball, laughing, on a transparent square. The PNGs it writes
// are checked in under dist/icons; run the "icons" target after changing the drawing.
//
//   make_icon OUT_DIR    writes OUT_DIR/<size>/com.quellary.Tumbo.png for 64, 128, 256 and 512

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void drawBall(cairo_t* cr, double size) {
    const double c = size / 2, r = size * 0.44, line = size * 0.035;
    // Shadow under the ball.
    cairo_save(cr);
    cairo_translate(cr, c, size * 0.93);
    cairo_scale(cr, 1.0, 0.18);
    cairo_arc(cr, 0, 0, r * 0.8, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);

    // The ball: orange with a lighter top, a dark outline.
    cairo_pattern_t* body = cairo_pattern_create_radial(c - r * 0.35, c - r * 0.4, r * 0.1, c, c, r);
    cairo_pattern_add_color_stop_rgb(body, 0, 1.0, 0.78, 0.35);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.93, 0.52, 0.09);
    cairo_arc(cr, c, c * 0.96, r, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.22);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);

    // Shine.
    cairo_save(cr);
    cairo_translate(cr, c - r * 0.42, c * 0.96 - r * 0.45);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 1.0, 0.6);
    cairo_arc(cr, 0, 0, r * 0.22, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);

    // Laughing eyes: two arcs bowed upwards.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, line * 0.9);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.22);
    for (double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, c + side * r * 0.33, c * 0.96 - r * 0.08, r * 0.14, M_PI * 1.1, M_PI * 1.9);
    }
    cairo_stroke(cr);

    // Open mouth with a tongue.
    const double my = c * 0.96 + r * 0.18, mw = r * 0.42;
    cairo_move_to(cr, c - mw, my);
    cairo_line_to(cr, c + mw, my);
    cairo_arc(cr, c, my, mw, 0, M_PI);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.35, 0.08, 0.1);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_arc(cr, c, my + mw * 0.95, mw * 0.6, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.95, 0.4, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_move_to(cr, c - mw, my);
    cairo_line_to(cr, c + mw, my);
    cairo_arc(cr, c, my, mw, 0, M_PI);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.22);
    cairo_stroke(cr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUT_DIR\n");
        return 2;
    }
    for (int size : {64, 128, 256, 512}) {
        const std::string dir = std::string(argv[1]) + "/" + std::to_string(size);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(s);
        drawBall(cr, size);
        cairo_destroy(cr);
        const std::string out = dir + "/com.quellary.Tumbo.png";
        const cairo_status_t st = cairo_surface_write_to_png(s, out.c_str());
        cairo_surface_destroy(s);
        if (st != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "make_icon: cannot write %s: %s\n", out.c_str(), cairo_status_to_string(st));
            return 1;
        }
    }
    return 0;
}

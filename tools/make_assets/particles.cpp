// Particle systems in the property-list form particle editors export (gravity emitters). Each names
// its texture, a small PNG written next to it, and also carries it inline (textureImageData: base64
// of the gzip'd PNG), so a loader may use either.

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/make_assets/atlas.h"
#include "tools/make_assets/jobs.h"
#include "tools/make_assets/paint.h"

namespace tools {

namespace {

// Turns a table of emitter settings into pairs of files: a 32 x 32 PNG texture and a property list
// describing the emitter. addParticleJobs queues one job per table entry, and each job runs
// writeEmitter, which draws the texture, reads the PNG back and writes the list around it. The PNG
// has to be on disk before the list is built, since the inline copy is made from the file's bytes,
// passed through gzip and then base64. The key helpers append to one growing string, so the keys
// come out in call order.
std::string base64(const std::vector<unsigned char>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits, cut into four 6-bit indexes into t: "Man" becomes "TWFu". Adding 2
    // to i instead of subtracting it from the size keeps the unsigned test right for empty input,
    // where 0 - 2 would wrap.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += t[v & 63];
    }
    // With one or two bytes left over, the absent bits count as zero and = pads the output to a
    // multiple of four. A lone "M" (77) gives the indexes 19 and 16, so "TQ==".
    if (i + 1 == in.size()) {
        unsigned v = in[i] << 16;
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = in[i] << 16 | in[i + 1] << 8;
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Compresses the whole input with one deflate call; the result is empty if zlib cannot start.
std::vector<unsigned char> gzip(const std::vector<unsigned char>& in) {
    z_stream z{};
    std::vector<unsigned char> out;
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    // One call with Z_FINISH completes only if the whole result fits, so the buffer starts at
    // zlib's upper bound and is cut to total_out afterwards. next_out must be taken after this
    // resize, which allocates the storage.
    out.resize(deflateBound(&z, uLong(in.size())) + 32);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The rows in addParticleJobs fill this struct by position, so adding or moving a field means
// changing every row with it.
struct Emitter {
    const char* file;     // "stars.plist"
    const char* texture;  // "stars.png"
    int maxParticles;
    // Angles are in degrees: 90 with a variance of 180 spans -90 to 270, the full circle of the
    // star burst.
    double duration, lifespan, lifespanVar, angle, angleVar, speed, speedVar, gravityX, gravityY;
    double startSize, startSizeVar, endSize, posVarX, posVarY;
    // Red, green, blue and alpha from 0 to 1, the order that names[] in writeEmitter relies on.
    // Every row ends at alpha 0, so its particles fade out.
    double start[4], end[4];
    double rotationEnd;
    int additive;  // 1: additive blending (glows)
    Paint texturePaint;
};

// Keeps four significant digits: 0.95 and -300 print as they are, while 10000 or more would switch
// to exponent form.
void key(std::string& s, const char* k, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    s += std::string("    <key>") + k + "</key>\n    <real>" + buf + "</real>\n";
}
void keyInt(std::string& s, const char* k, long v) {
    s += std::string("    <key>") + k + "</key>\n    <integer>" + std::to_string(v) + "</integer>\n";
}
// The value goes in unescaped, so it must not contain & or <. File names from the table and base64
// text meet that.
void keyStr(std::string& s, const char* k, const std::string& v) {
    s += std::string("    <key>") + k + "</key>\n    <string>" + v + "</string>\n";
}

// Succeeds only if the picture was written, could be read back and the list was written. The list
// is attempted first in the final test, so it is written even when the picture failed.
bool writeEmitter(const Paths& p, const Emitter& e) {
    std::string png = p.particles() + "/" + e.texture;
    ArtRow row{"", "", "", 32, 32, e.texturePaint, 0};
    bool ok = writePicture(png, 32, 32, [&](cairo_t* cr, int w, int h) {
        if (e.texturePaint == Paint::Plain) {  // a soft round glow
            // Alpha falls from 1 at the centre (16, 16) to 0 at radius 16, and cairo extends the
            // last stop outwards, so the corners stay clear.
            cairo_pattern_t* g = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, w / 2.0);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            // The context holds its own reference to the source, so this releases only ours.
            cairo_pattern_destroy(g);
        } else if (e.texturePaint == Paint::WaterHide) {  // a bubble ring
            // Radius 12 with a 2.5 wide line reaches 13.25 from the centre, inside the 16
            // available. The fill must preserve the path, or the stroke would have nothing to
            // draw.
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * 3.14159265);
            setColor(cr, {0.85, 0.95, 1.0}, 0.35);
            cairo_fill_preserve(cr);
            setColor(cr, {1, 1, 1}, 0.95);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        } else {
            paintFrame(cr, row, 1);
        }
    });
    std::ifstream in(png, std::ios::binary);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration. A file that cannot be opened gives an empty vector.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n  <dict>\n";
    keyInt(s, "emitterType", 0);
    keyInt(s, "maxParticles", e.maxParticles);
    key(s, "duration", e.duration);
    key(s, "particleLifespan", e.lifespan);
    key(s, "particleLifespanVariance", e.lifespanVar);
    key(s, "angle", e.angle);
    key(s, "angleVariance", e.angleVar);
    key(s, "speed", e.speed);
    key(s, "speedVariance", e.speedVar);
    key(s, "gravityx", e.gravityX);
    key(s, "gravityy", e.gravityY);
    key(s, "radialAcceleration", 0);
    key(s, "radialAccelVariance", 0);
    key(s, "tangentialAcceleration", 0);
    key(s, "tangentialAccelVariance", 0);
    key(s, "sourcePositionx", 0);
    key(s, "sourcePositiony", 0);
    key(s, "sourcePositionVariancex", e.posVarX);
    key(s, "sourcePositionVariancey", e.posVarY);
    key(s, "startParticleSize", e.startSize);
    key(s, "startParticleSizeVariance", e.startSizeVar);
    key(s, "finishParticleSize", e.endSize);
    key(s, "FinishParticleSizeVariance", 0);
    key(s, "rotationStart", 0);
    key(s, "rotationStartVariance", 0);
    key(s, "rotationEnd", e.rotationEnd);
    key(s, "rotationEndVariance", 0);
    const char* names[] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        key(s, (std::string("startColor") + names[i]).c_str(), e.start[i]);
        key(s, (std::string("startColorVariance") + names[i]).c_str(), 0);
        key(s, (std::string("finishColor") + names[i]).c_str(), e.end[i]);
        key(s, (std::string("finishColorVariance") + names[i]).c_str(), 0);
    }
    keyInt(s, "blendFuncSource", 770);                        // GL_SRC_ALPHA
    keyInt(s, "blendFuncDestination", e.additive ? 1 : 771);  // GL_ONE or GL_ONE_MINUS_SRC_ALPHA
    key(s, "maxRadius", 0);
    key(s, "maxRadiusVariance", 0);
    key(s, "minRadius", 0);
    key(s, "rotatePerSecond", 0);
    key(s, "rotatePerSecondVariance", 0);
    keyStr(s, "textureFileName", e.texture);
    // Without PNG bytes the inline key is left out and only the file name remains.
    if (!bytes.empty()) keyStr(s, "textureImageData", base64(gzip(bytes)));
    s += "  </dict>\n</plist>\n";
    return writeTextFile(p.particles() + "/" + e.file, s) && ok && !bytes.empty();
}

}  // namespace

void addParticleJobs(const Paths& p, std::vector<Job>& jobs) {
    const Emitter emitters[] = {
        // Medal and time-button sparkle: a one-shot burst of stars.
        {"stars.plist",
         "stars.png",
         40,
         0.3,
         1.0,
         0.3,
         90,
         180,
         160,
         60,
         0,
         -300,
         26,
         8,
         6,
         4,
         4,
         {1, 0.9, 0.2, 1},
         {1, 0.6, 0.1, 0},
         360,
         0,
         Paint::Star},
        // A drowning ball's bubbles, rising.
        {"bubbles.plist",
         "bubbles.png",
         30,
         1.5,
         1.4,
         0.4,
         90,
         25,
         60,
         20,
         0,
         40,
         14,
         8,
         20,
         14,
         6,
         {0.8, 0.95, 1, 0.9},
         {0.8, 0.95, 1, 0},
         0,
         0,
         Paint::WaterHide},
        // Drops thrown up where something falls into water: a short burst (the rate is 60 over their life).
        {"water_splash.plist",
         "water_splash.png",
         60,
         0.15,
         0.45,
         0.1,
         90,
         30,
         240,
         80,
         0,
         -700,
         18,
         6,
         8,
         18,
         2,
         {0.92, 0.98, 1, 1},
         {0.75, 0.9, 1, 0.2},
         0,
         0,
         Paint::Plain},
        // Light beams: a soft steady glow.
        {"beam.plist",     "beam.png",     50, -1, 1.2,         0.3, 90, 10, 40, 10, 0, 0, 30, 10, 60, 8, 40,
         {1, 1, 0.8, 0.5}, {1, 1, 0.8, 0}, 0,  1,  Paint::Plain},
        // Teleports: sparks swirling out of (purple) and into (cyan) the pads.
        {"teleportOut.plist",
         "teleportOut.png",
         60,
         -1,
         0.9,
         0.3,
         90,
         40,
         80,
         30,
         0,
         0,
         18,
         6,
         2,
         30,
         50,
         {0.8, 0.4, 1, 1},
         {0.6, 0.2, 1, 0},
         0,
         1,
         Paint::Plain},
        {"teleportIn.plist",
         "teleportIn.png",
         60,
         -1,
         0.9,
         0.3,
         270,
         40,
         80,
         30,
         0,
         0,
         18,
         6,
         2,
         30,
         50,
         {0.3, 1, 1, 1},
         {0.1, 0.6, 1, 0},
         0,
         1,
         Paint::Plain},
    };
    for (const Emitter& e : emitters)
        jobs.push_back([p, e] { return writeEmitter(p, e); });
}

}  // namespace tools

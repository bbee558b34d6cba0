// Sound effects and music, synthesised and written as Ogg Vorbis. Every effect has its own recipe
// (pitch sweep, noise, envelope), so the player can tell them apart; music loops are short phrases
// whose length is a whole number of beats, so they loop without a seam. Fixed seeds: the same files
// every run.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/make_assets/jobs.h"

namespace tools {

namespace {

// Computes audio as mono float samples and encodes it to Ogg Vorbis. addSoundJobs queues a job for
// each effect recipe and each song: synth renders a recipe, renderTune mixes a song from notes and
// noise, and both results go through writeOgg. The two renderers share osc for their waveforms and
// Rng for noise. They and the encoder all take the sample rate from kRate, so changing it keeps
// pitch and length right. Jobs hold copies of their input and share no changing state, so their
// order does not affect the samples.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A linear congruential generator that wraps at 32 bits, so a given seed always yields the same
// noise.
struct Rng {
    uint32_t s;
    double next() {  // -1..1
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat soonest in this kind of generator. The 24 left,
        // divided by 2^23, give 0 up to just under 2, and subtracting 1 centres them: 8388608
        // becomes 0.
        return (s >> 8) / double(1 << 23) - 1.0;
    }
};

// Feeds the samples to the encoder in blocks and writes each Ogg page as it fills. Empty input
// still produces the headers and an end of stream.
bool writeOgg(const std::string& path, const std::vector<float>& samples, float quality = 0.3f) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "make_assets");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 20240);  // fixed serial: identical files run to run
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_page og;
    // Flushing here puts the three header packets on pages of their own, since Vorbis audio has to
    // begin on a fresh page.
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
    }
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // pos never passes the size, so the subtraction cannot wrap. 2000 samples go in as 1024,
        // 976 and then 0.
        size_t n = std::min<size_t>(1024, samples.size() - pos);
        if (n == 0) {
            // A count of zero tells the encoder that the input has ended, so it marks the last
            // block as the end of the stream.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                buf[0][i] = samples[pos + i];
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        // The encoder holds samples back until it has a full block, so one round of input may give
        // no blocks or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // pageout returns a page only once it is full or the stream ends, so packets can
                // wait here across rounds.
                while (ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, og.header_len, f);
                    std::fwrite(og.body, 1, og.body_len, f);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Flush what is left after the end-of-stream block.
            while (ogg_stream_flush(&os, &og)) {
                std::fwrite(og.header, 1, og.header_len, f);
                std::fwrite(og.body, 1, og.body_len, f);
                if (ogg_page_eos(&og)) eos = true;
            }
            // Set even if no page carried the end mark, so the round with n == 0 is the last one.
            eos = true;
        }
    }
    // Cleared in reverse order of setup: the block and encoder state refer to vi, so vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Closing pushes out what stdio still buffers, so a failure there counts as a failed write.
    bool ok = std::fclose(f) == 0;
    return ok;
}

// One effect recipe: a tone sweeping from f0 to f1 (Hz) mixed with noise, under an
// attack/decay envelope, optionally repeated (blips) and with a tremolo.
struct Recipe {
    // Also the output file's name, with .ogg added.
    const char* name;
    double seconds;
    // Both must be above zero, because synth divides by f0 and raises the ratio f1 / f0 to a
    // power.
    double f0, f1;   // pitch sweep
    double noise;    // 0..1 share of noise
    double attack;   // seconds
    double repeat;   // pulses per second, 0 for one
    double tremolo;  // Hz, 0 for none
    int wave;        // 0 sine, 1 square, 2 triangle, 3 saw
    // The loop rows hold one pitch and last 1.0 s, with whole cycles of tone and tremolo in that
    // time, such as 110 Hz and 8 Hz. Attack is ignored for them.
    bool loop;       // a loop effect: flat envelope so it repeats cleanly
};

// Phase counts cycles, not radians, and only its fraction matters. Square peaks at 0.6 and saw at
// 0.7, while sine and triangle reach 1.
double osc(int wave, double phase) {
    double p = phase - std::floor(phase);
    switch (wave) {
        case 1:
            return p < 0.5 ? 0.6 : -0.6;
        case 2:
            // Runs from 1 at p = 0 through 0 at 0.25 to -1 at 0.5 and back up.
            return 4 * std::fabs(p - 0.5) - 1;
        case 3:
            return (2 * p - 1) * 0.7;
        default:
            return std::sin(2 * kPi * p);
    }
}

// Builds each sample as tone plus noise, shaped by an envelope, then by the pulse gate and
// tremolo. The same recipe and seed give the same samples.
std::vector<float> synth(const Recipe& r, uint32_t seed) {
    size_t n = size_t(r.seconds * kRate);
    std::vector<float> out(n);
    Rng rng{seed};
    double phase = 0, lp = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate, u = t / r.seconds;
        // The sweep is geometric, so pitch moves by equal musical intervals in equal times: 520 to
        // 1560 Hz passes about 901 Hz halfway, not 1040.
        double f = r.f0 * std::pow(r.f1 / r.f0, u);
        // Phase is summed step by step because the frequency changes; computing it as f * t would
        // bend the pitch away from the sweep.
        phase += f / kRate;
        double tone = osc(r.wave, phase);
        // Moves 35% of the way to each new random value, a simple low-pass filter. That also
        // lowers the level, which the factor 1.6 below partly restores.
        lp += (rng.next() - lp) * 0.35;  // softened noise
        double s = tone * (1 - r.noise) + lp * r.noise * 1.6;
        double env;
        if (r.loop) {
            // Fades over 10 ms at both ends, so the join between repeats meets near silence
            // instead of clicking.
            double edge = std::min(1.0, std::min(t, r.seconds - t) / 0.01);
            env = 0.8 * edge;
        } else {
            // A linear rise, then a decay to roughly e^-4, about 2%, by the end. An attack of 0
            // goes straight to the decay, so nothing divides by zero.
            env = t < r.attack ? t / r.attack : std::exp(-4.0 * (t - r.attack) / r.seconds);
            // The last 10 ms fade out what the decay leaves, avoiding a click at the cut.
            env *= std::min(1.0, (r.seconds - t) / 0.01);
        }
        if (r.repeat > 0) {
            // Each pulse sounds for 60% of its period: at 8 per second, 75 ms on and 50 ms off.
            // The gate does not restart the sweep or the decay, so later pulses continue both.
            double q = t * r.repeat - std::floor(t * r.repeat);
            env *= q < 0.6 ? 1 : 0.0;
        }
        // Swings between 0.3 and 1, so the tone dips but never goes silent or flips sign.
        if (r.tremolo > 0) env *= 0.65 + 0.35 * std::sin(2 * kPi * r.tremolo * t);
        out[i] = float(0.7 * s * env);
    }
    return out;
}

// Every effect the game plays, common and per volume and boss.
const Recipe kEffects[] = {
    // name               secs  f0    f1    noise att    rep  trem wave loop
    {"pl_angel", 1.2, 520, 1560, 0.0, 0.05, 0, 6, 0, false},
    {"pl_damage", 0.35, 300, 120, 0.3, 0.005, 0, 0, 1, false},
    {"pl_jump1", 0.22, 260, 620, 0.0, 0.005, 0, 0, 2, false},
    {"pl_jump2", 0.22, 300, 700, 0.0, 0.005, 0, 0, 2, false},
    {"pl_jump3", 0.22, 230, 560, 0.0, 0.005, 0, 0, 2, false},
    {"reset", 0.5, 700, 200, 0.0, 0.01, 8, 0, 1, false},
    {"star", 0.35, 1200, 2000, 0.0, 0.003, 0, 0, 0, false},
    {"pause", 0.15, 660, 440, 0.0, 0.003, 0, 0, 1, false},
    {"un_pause", 0.15, 440, 660, 0.0, 0.003, 0, 0, 1, false},
    {"btn_click1", 0.06, 1500, 900, 0.2, 0.001, 0, 0, 1, false},
    {"checkpoint", 0.6, 520, 1040, 0.0, 0.01, 6, 0, 2, false},
    {"box_boom", 0.45, 160, 50, 0.7, 0.003, 0, 0, 0, false},
    {"get_achievement", 0.9, 660, 1320, 0.0, 0.01, 5, 0, 2, false},
    {"get_medal", 0.9, 880, 1760, 0.0, 0.01, 7, 0, 0, false},
    {"need_reset", 0.6, 400, 300, 0.0, 0.01, 4, 0, 1, false},
    {"new_level", 0.8, 440, 880, 0.0, 0.02, 0, 8, 2, false},
    {"pl_drown", 0.9, 500, 150, 0.2, 0.01, 12, 0, 0, false},
    {"pl_fall", 0.8, 900, 120, 0.0, 0.01, 0, 0, 2, false},
    {"water_splash", 0.5, 800, 300, 0.85, 0.005, 0, 0, 0, false},
    {"box_grrr", 0.6, 90, 70, 0.3, 0.02, 0, 25, 3, false},
    {"box_helmet", 0.3, 1800, 1400, 0.3, 0.001, 0, 0, 1, false},
    {"box_drown", 0.8, 380, 120, 0.2, 0.01, 10, 0, 0, false},
    {"box_fall", 0.7, 700, 100, 0.0, 0.01, 0, 0, 3, false},
    {"ninja_kill", 0.3, 2400, 600, 0.5, 0.001, 0, 0, 3, false},
    {"ninja_punch", 0.18, 200, 80, 0.6, 0.001, 0, 0, 0, false},
    {"circiular_wood_action", 0.6, 900, 700, 0.6, 0.01, 0, 30, 3, false},
    {"circular_saw_loop", 1.0, 880, 880, 0.4, 0.0, 0, 40, 3, true},
    {"door_end", 0.3, 120, 60, 0.5, 0.002, 0, 0, 1, false},
    {"door_slide", 0.8, 180, 220, 0.7, 0.05, 0, 0, 3, false},
    {"flashlight_blink", 0.12, 2000, 2000, 0.1, 0.001, 0, 0, 1, false},
    {"stick_slide", 0.6, 300, 360, 0.6, 0.05, 0, 0, 3, false},
    {"chain", 0.4, 2500, 1800, 0.6, 0.001, 14, 0, 1, false},
    {"chain_broke", 0.5, 3000, 800, 0.6, 0.001, 0, 0, 1, false},
    {"boom", 0.9, 120, 30, 0.85, 0.003, 0, 0, 0, false},
    {"conveer", 1.0, 110, 110, 0.4, 0.0, 0, 8, 3, true},
    {"laser", 1.0, 1100, 1100, 0.1, 0.0, 0, 12, 1, true},
    {"lift_loop", 1.0, 140, 140, 0.3, 0.0, 0, 4, 3, true},
    {"press", 0.4, 90, 40, 0.6, 0.002, 0, 0, 1, false},
    {"red_button_light", 0.25, 1000, 1500, 0.0, 0.002, 0, 0, 1, false},
    {"pl_laser", 0.7, 1400, 200, 0.3, 0.002, 0, 30, 3, false},
    {"alien_ray", 1.4, 300, 1200, 0.1, 0.05, 0, 9, 0, false},
    {"gravity", 0.8, 200, 800, 0.0, 0.02, 0, 10, 0, false},
    {"laser_off", 0.3, 1200, 300, 0.0, 0.003, 0, 0, 1, false},
    {"laser_on", 0.3, 300, 1200, 0.0, 0.003, 0, 0, 1, false},
    {"speed_up", 0.5, 400, 1600, 0.2, 0.01, 0, 0, 3, false},
    {"teleport_in", 0.9, 1600, 200, 0.1, 0.02, 0, 16, 0, false},
    {"teleport_out", 0.9, 200, 1600, 0.1, 0.02, 0, 16, 0, false},
    {"boom_angry", 0.7, 150, 300, 0.3, 0.02, 0, 20, 3, false},
    {"key_taken", 0.5, 1300, 2600, 0.0, 0.003, 6, 0, 0, false},
    {"bullet_fire_1", 0.15, 900, 200, 0.6, 0.001, 0, 0, 1, false},
    {"bullet_fire_2", 0.15, 800, 180, 0.6, 0.001, 0, 0, 1, false},
    {"bullet_fire_3", 0.15, 1000, 220, 0.6, 0.001, 0, 0, 1, false},
    {"boom_boom", 1.0, 100, 25, 0.9, 0.003, 0, 0, 0, false},
    {"door_open", 0.7, 200, 500, 0.4, 0.02, 0, 0, 3, false},
    {"boss_damage", 0.5, 200, 70, 0.4, 0.003, 0, 0, 1, false},
    {"boss_grrr", 1.0, 70, 55, 0.4, 0.05, 0, 22, 3, false},
    {"boss_jump", 0.4, 120, 300, 0.2, 0.01, 0, 0, 2, false},
    {"boss_jump_boom", 0.8, 80, 30, 0.8, 0.003, 0, 0, 0, false},
    {"boss_tired", 1.0, 220, 140, 0.3, 0.1, 2, 0, 2, false},
    {"boss5_crash", 0.8, 400, 60, 0.8, 0.002, 0, 0, 3, false},
    {"boss5_triangle", 0.7, 1800, 1800, 0.0, 0.002, 0, 0, 2, false},
};

// A short tune: a melody over a bassline, in beats; loops end where they start.
struct Tune {
    const char* file;
    // Quarter notes per minute.
    double bpm;
    int root;                 // MIDI note of the key
    // The length of this list sets the length of the tune. Each list here has 32 eighths, matching
    // 16 quarters of bass.
    std::vector<int> melody;  // scale steps per eighth note, -99 a rest
    // There is no rest value here: renderTune tests only the melody for -99.
    std::vector<int> bass;    // scale steps per quarter note
    int melodyWave, bassWave;
};

// Note 69 is 440 Hz and each 12 semitones double it, so 81 is 880 Hz.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

int scaleNote(int root, int step, bool minor) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    static const int minorS[] = {0, 2, 3, 5, 7, 8, 10};
    // Integer division rounds toward zero, so negative steps need their own form to round down and
    // keep idx in 0..6. Step -2 gives octave -1 and idx 5, which in minor is root - 12 + 8, four
    // semitones below the root.
    int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
    int idx = step - octave * 7;
    return root + octave * 12 + (minor ? minorS[idx] : major[idx]);
}

// Mixes melody, bass and hat by adding into one buffer. Notes of one voice do not overlap, so the
// peaks sum to at most 0.22 + 0.3 + 0.05 = 0.57, within full scale.
std::vector<float> renderTune(const Tune& t, bool minor) {
    // Half a beat in seconds: 0.25 at 120 bpm, so 32 eighths last 8 s, or 176400 samples.
    double eighth = 60.0 / t.bpm / 2;
    size_t n = size_t(t.melody.size() * eighth * kRate);
    std::vector<float> out(n, 0.f);
    auto note = [&](double start, double len, double hz, int wave, double vol) {
        // The end is capped at the buffer, so a bass line longer than the melody is cut off rather
        // than written past it.
        size_t a = size_t(start * kRate), b = std::min(n, size_t((start + len) * kRate));
        double phase = 0;
        for (size_t i = a; i < b; ++i) {
            double t0 = double(i - a) / kRate;
            // A 10 ms rise, a decay across the note and a 20 ms release, so each note starts and
            // ends near silence.
            double env =
                std::min(1.0, t0 / 0.01) * std::exp(-2.5 * t0 / len) * std::min(1.0, (len - t0) / 0.02);
            phase += hz / kRate;
            out[i] += float(vol * env * osc(wave, phase));
        }
    };
    for (size_t i = 0; i < t.melody.size(); ++i)
        if (t.melody[i] != -99)
            note(i * eighth, eighth * 0.95, midiHz(scaleNote(t.root + 12, t.melody[i], minor)), t.melodyWave,
                 0.22);
    for (size_t i = 0; i < t.bass.size(); ++i)
        note(i * eighth * 2, eighth * 1.9, midiHz(scaleNote(t.root - 12, t.bass[i], minor)), t.bassWave, 0.3);
    // A soft hat on every eighth keeps the beat.
    Rng rng{7};
    for (size_t i = 0; i < t.melody.size(); ++i) {
        size_t a = size_t(i * eighth * kRate);
        // A 30 ms burst, 661 samples, which plays on rests too. The a + k < n test guards the end
        // of the buffer.
        for (size_t k = 0; k < size_t(0.03 * kRate) && a + k < n; ++k)
            out[a + k] += float(0.05 * rng.next() * std::exp(-double(k) / (0.008 * kRate)));
    }
    return out;
}

}  // namespace

void addSoundJobs(const Paths& p, std::vector<Job>& jobs) {
    // Each effect gets its own noise from its place in the table, so inserting a row changes the
    // seed, and so the noise, of every effect after it.
    uint32_t seed = 1;
    for (const Recipe& r : kEffects) {
        jobs.push_back([p, r, seed] { return writeOgg(p.sounds() + "/" + r.name + ".ogg", synth(r, seed)); });
        ++seed;
    }
    struct Song {
        std::string file;
        Tune tune;
        bool minor;
    };
    const std::vector<int> m1 = {0, 2, 4, 2, 4, 5, 4, -99, 2, 4, 5, 7, 5, 4, 2,   -99,
                                 0, 2, 4, 2, 4, 5, 7, -99, 5, 4, 2, 1, 2, 0, -99, -99};
    const std::vector<int> m2 = {4, -99, 4, 5, 7, 5, 4, 2, 0, -99, 0, 2, 4, 2,   0,   -99,
                                 4, -99, 4, 5, 7, 9, 7, 5, 4, 2,   4, 2, 0, -99, -99, -99};
    const std::vector<int> m3 = {0, 0, 3, 0, 4, 3, 2, -99, 0, 0,   3,  0,   5, 4,   3,   -99,
                                 0, 0, 3, 0, 4, 3, 2, 1,   0, -99, -2, -99, 0, -99, -99, -99};
    const std::vector<int> b1 = {0, 4, 5, 4, 0, 4, 3, 4, 0, 4, 5, 4, 3, 4, 0, 0};
    const std::vector<int> b2 = {0, 0, 3, 3, 4, 4, 0, 0, 0, 0, 3, 3, 4, 4, 0, 0};
    // Each entry gives the file, then tempo, root note, melody, bass and the two waves, then
    // whether the scale is minor. The melodies and bass lines are reused; key, tempo and waves set
    // the songs apart.
    std::vector<Song> songs = {
        {"menu.ogg", {"", 112, 60, m1, b1, 2, 2}, false}, {"game1.ogg", {"", 128, 62, m2, b1, 1, 2}, false},
        {"game2.ogg", {"", 120, 57, m1, b2, 2, 3}, true}, {"game3.ogg", {"", 136, 55, m3, b2, 1, 3}, true},
        {"game4.ogg", {"", 124, 64, m2, b2, 0, 2}, true}, {"game5.ogg", {"", 140, 52, m3, b1, 3, 1}, true},
        {"boss.ogg", {"", 150, 50, m3, b2, 1, 1}, true},  {"boss3.ogg", {"", 160, 53, m3, b1, 3, 1}, true},
    };
    for (const Song& s : songs) {
        jobs.push_back([p, s] {
            // Rendered once and encoded twice for the menu. The second write comes before && ok,
            // so it is tried even if the first failed, and either failure fails the job.
            std::vector<float> pcm = renderTune(s.tune, s.minor);
            bool ok = writeOgg(p.music() + "/" + s.file, pcm);
            // The menu music is asked for both as "menu" and as "menu.aifc" (completed with ".ogg").
            if (s.file == "menu.ogg") ok = writeOgg(p.music() + "/menu.aifc.ogg", pcm) && ok;
            return ok;
        });
    }
}

}  // namespace tools

// soundgen: synthesises one demo sound from a text recipe.
//
//   soundgen <recipe.txt> <output folder>
//
// A recipe is a list of "key value..." lines ('#' starts a comment):
//   out       path under the output folder; .wav (16-bit PCM), .ogg (Vorbis) or .mod
//   wave      sine | square | triangle | saw | noise
//   notes     note:seconds ... (MIDI note number, or "-" for a rest); .mod: note:rows on track 0
//   track     n note:rows ...  (.mod only: more tracks, n = 1..3)
//   envelope  attack decay sustain release (seconds, level 0..1, seconds), per note
//   volume    peak level 0..1
//   length    total seconds (silence pads, the end is cut); default: the notes' length
//   loop      the sound repeats: what would ring past its length sounds over its start instead,
//             so the last frame runs on into the first
//   tremolo   Hz: loudness rises and falls at that rate
//   channels  1 or 2 (a stereo sound is the same on both sides)
//   rate      sample rate in Hz
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mod_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The length is in seconds for sampled sounds and in rows for modules. A negative key is a rest in
// both writers.
struct Note {
    int key = -1;  // MIDI note, -1: rest
    double length = 0.0;
};

// The defaults hold for each key the recipe leaves out. A length of 0 means it is worked out from
// the notes, and a tremolo of 0 means none.
struct Recipe {
    std::string out;
    std::string wave = "sine";
    std::vector<Note> notes;
    std::vector<std::vector<Note>> tracks;  // .mod tracks 1..3
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    double volume = 0.5;
    double length = 0.0;
    double tremolo = 0.0;
    bool loop = false;
    int channels = 1;
    int rate = 44100;
};

// Appends to notes, so a recipe may spread a long tune over several lines with the same key. On
// failure the notes read before the bad one stay in the list, and error names the item.
bool ParseNotes(std::istringstream& in, std::vector<Note>& notes, std::string& error)
{
    std::string item;
    while (in >> item) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos) {
            error = "note without length: " + item;
            return false;
        }
        Note n;
        const std::string key = item.substr(0, colon);
        // stoi and stod throw on text that is no number and on values out of range; both end as a
        // bad note.
        try {
            n.key = key == "-" ? -1 : std::stoi(key);
            n.length = std::stod(item.substr(colon + 1));
        } catch (...) {
            error = "bad note: " + item;
            return false;
        }
        // Both writers move forward by the length, and WriteModule casts it to an unsigned row
        // count, so zero and negative lengths are refused here.
        if (n.length <= 0.0 || n.key > 127) {
            error = "bad note: " + item;
            return false;
        }
        notes.push_back(n);
    }
    return true;
}

// Reads one key per line and stops at the first bad one. A key given twice overwrites its value,
// except notes and track, which append. Words after the expected values are ignored.
bool ReadRecipe(const std::string& path, Recipe& r, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) continue;
        bool ok = true;
        if (key == "out") {
            ok = static_cast<bool>(in >> r.out);
        } else if (key == "wave") {
            ok = static_cast<bool>(in >> r.wave);
        } else if (key == "notes") {
            ok = ParseNotes(in, r.notes, error);
        } else if (key == "track") {
            size_t n = 0;
            ok = static_cast<bool>(in >> n) && n >= 1 && n <= 3;
            if (ok) {
                // The list only grows: "track 3" first makes empty tracks 1 and 2, and a later
                // "track 1" keeps track 3.
                r.tracks.resize(std::max(r.tracks.size(), n));
                ok = ParseNotes(in, r.tracks[n - 1], error);
            }
        } else if (key == "envelope") {
            ok = static_cast<bool>(in >> r.attack >> r.decay >> r.sustain >> r.release);
        } else if (key == "volume") {
            ok = static_cast<bool>(in >> r.volume);
        } else if (key == "length") {
            ok = static_cast<bool>(in >> r.length);
        } else if (key == "loop") {
            r.loop = true;
        } else if (key == "tremolo") {
            ok = static_cast<bool>(in >> r.tremolo);
        } else if (key == "channels") {
            ok = static_cast<bool>(in >> r.channels) && (r.channels == 1 || r.channels == 2);
        } else if (key == "rate") {
            ok = static_cast<bool>(in >> r.rate) && r.rate >= 8000 && r.rate <= 96000;
        } else {
            ok = false;
        }
        if (!ok) {
            // ParseNotes has already named the bad item in error; the general message is for the
            // other keys.
            if (error.empty()) error = path + ":" + std::to_string(number) + ": bad line: " + line;
            return false;
        }
    }
    if (r.out.empty() || r.notes.empty()) {
        error = path + ": needs out and notes";
        return false;
    }
    return true;
}

// Returns one value from -1 to 1 for a phase counted in cycles. Only the fraction of the phase
// matters, so 2.25 equals 0.25. A wave name that matches none of the tests gives a sine.
double Oscillator(const std::string& wave, double phase, uint32_t& noise)
{
    const double t = phase - std::floor(phase);
    if (wave == "square") return t < 0.5 ? 1.0 : -1.0;
    if (wave == "triangle") return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
    if (wave == "saw") return 2.0 * t - 1.0;
    if (wave == "noise") {
        // A linear congruential step modulo 2^32; noise ignores the phase. The upper 24 bits
        // divided by 2^23, less 1, give a value from -1 up to just below 1. The caller keeps the
        // state, so successive notes carry on the sequence instead of repeating it.
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    }
    return std::sin(2.0 * kPi * t);
}

// Equal temperament around key 69 at 440 Hz: 12 keys up doubles it, so 81 gives 880 and 57 gives
// 220.
double Frequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Mixes the notes into a mono buffer of doubles, folds a loop's overhang back, then applies volume
// and tremolo and copies each frame to every channel. Rounding to 16 bits comes last, so
// overlapping notes add up at full precision.
std::vector<int16_t> Synthesise(const Recipe& r)
{
    double total = 0.0;
    for (const Note& n : r.notes) total += n.length;
    // Without a given length, the last note's release is added so that it can fade out.
    const double length = r.length > 0.0 ? r.length : total + r.release;
    const size_t frames = static_cast<size_t>(length * r.rate);
    // A loop is synthesised to its last note's end, then the overhang is folded onto the start.
    const size_t synthesised =
        r.loop ? std::max(frames, static_cast<size_t>(std::ceil((total + r.release) * r.rate))) : frames;
    std::vector<double> mono(synthesised, 0.0);
    // A fixed seed makes a noise recipe give the same samples on every run.
    uint32_t noise = 12345;
    double start = 0.0;
    for (const Note& n : r.notes) {
        if (n.key >= 0) {
            const double freq = Frequency(n.key);
            const size_t from = static_cast<size_t>(start * r.rate);
            // A note sounds for its release beyond its length, so its tail overlaps the next note;
            // that is why the samples are added and not assigned. A note starting past the
            // buffer's end makes this smaller than from, and the loop does not run.
            const size_t to = std::min(synthesised, static_cast<size_t>((start + n.length + r.release) * r.rate));
            for (size_t f = from; f < to; ++f) {
                const double t = static_cast<double>(f - from) / r.rate;
                double env = 0.0;
                // With the defaults the level climbs to 1 in 0.005 s, is 0.85 at 0.03 s and
                // reaches 0.7 at 0.055 s. Attack and decay are tested before the note's length, so
                // a shorter note still runs through them. An attack or decay of 0 never passes its
                // test, which also avoids dividing by zero.
                if (t < r.attack) {
                    env = t / r.attack;
                } else if (t < r.attack + r.decay) {
                    env = 1.0 - (1.0 - r.sustain) * (t - r.attack) / r.decay;
                } else if (t < n.length) {
                    env = r.sustain;
                } else if (r.release > 0.0) {
                    env = r.sustain * std::max(0.0, 1.0 - (t - n.length) / r.release);
                }
                mono[f] += env * Oscillator(r.wave, freq * t, noise);
            }
        }
        start += n.length;
    }
    if (frames > 0) {
        // With rate 8000, length 1, notes of 1.5 s and release 0.5, frames is 8000 and synthesised
        // 16000: frame 8000 is added to frame 0, frame 8001 to frame 1. An overhang longer than
        // the loop wraps several times. The test above keeps the modulo from dividing by zero.
        for (size_t f = frames; f < synthesised; ++f) mono[f % frames] += mono[f];
    }
    mono.resize(frames);
    std::vector<int16_t> out(frames * static_cast<size_t>(r.channels));
    for (size_t f = 0; f < frames; ++f) {
        double v = mono[f] * r.volume;
        // The factor starts at 0 and reaches 1 half a cycle later: 2 Hz at rate 8000 is silent at
        // frame 0, full at 2000 and silent again at 4000.
        if (r.tremolo > 0.0) v *= 0.5 - 0.5 * std::cos(2.0 * kPi * r.tremolo * f / r.rate);
        // Overlapping notes can exceed 1, and without the clamp the cast to 16 bits would
        // overflow.
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        for (int c = 0; c < r.channels; ++c) out[f * static_cast<size_t>(r.channels) + static_cast<size_t>(c)] = s;
    }
    return out;
}

// An ending other than ".ogg" is written as WAV.
bool WriteSampled(const Recipe& r, const std::string& path, std::string& error)
{
    const bool ogg = path.size() > 4 && path.substr(path.size() - 4) == ".ogg";
    SF_INFO info{};
    info.samplerate = r.rate;
    info.channels = r.channels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = std::string("cannot write ") + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // The encoder takes its quality before the first samples, so this must come ahead of the
    // write.
    if (ogg) {
        double quality = 0.4;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    const std::vector<int16_t> pcm = Synthesise(r);
    // sf_writef_short counts frames, not single samples: a stereo frame is two values.
    const sf_count_t frames = static_cast<sf_count_t>(pcm.size() / static_cast<size_t>(r.channels));
    const bool ok = sf_writef_short(file, pcm.data(), frames) == frames;
    sf_close(file);
    if (!ok) error = "short write to " + path;
    return ok;
}

// The module: one looped one-cycle sample of the wave, notes as rows on up to four tracks.
bool WriteModule(const Recipe& r, const std::string& path, std::string& error)
{
    soundgen::ModSample sample;
    sample.name = r.wave;
    sample.loop = true;
    sample.volume = static_cast<int>(std::clamp(r.volume, 0.0, 1.0) * 64.0);
    uint32_t noise = 12345;
    // One cycle in 32 steps, scaled to 100 so that it fits a signed byte.
    for (int i = 0; i < 32; ++i) sample.data.push_back(static_cast<int8_t>(std::lround(Oscillator(r.wave, i / 32.0, noise) * 100.0)));
    // The notes line is track 0. ReadRecipe allows three more, which fills the module's four
    // channels.
    std::vector<std::vector<Note>> tracks = {r.notes};
    tracks.insert(tracks.end(), r.tracks.begin(), r.tracks.end());
    size_t rows = 0;
    for (const auto& t : tracks) {
        double sum = 0.0;
        for (const Note& n : t) sum += n.length;
        rows = std::max(rows, static_cast<size_t>(sum));
    }
    // Rounds up to whole patterns: 64 rows need one, 65 need two. At least one is written, and at
    // most 64; the rows beyond are cut by the break below.
    const size_t count = std::clamp<size_t>((rows + 63) / 64, 1, 64);
    std::vector<soundgen::ModPattern> patterns(count, soundgen::ModPattern{});
    for (size_t t = 0; t < tracks.size() && t < 4; ++t) {
        size_t row = 0;
        for (const Note& n : tracks[t]) {
            if (row >= count * 64) break;
            if (n.key >= 0) {
                // A one-cycle sample of 32 bytes: octave 1 of the period table sounds as MIDI 48.
                const int octave = std::clamp((n.key - 48) / 12 + 1, 1, 3);
                // Key 62 gives octave 2 and semitone 2, so period 762 >> 1 = 381. Keys outside the
                // three octaves keep their semitone and move to the nearest octave: 84 plays as
                // 72.
                patterns[row / 64][row % 64][t] = {1, soundgen::ModPeriod(octave, ((n.key % 12) + 12) % 12), 0, 0};
            } else {
                patterns[row / 64][row % 64][t] = {0, 0, 0xC, 0};  // volume 0: a rest
            }
            // Fractions of a row are dropped. The rows skipped stay empty, so the looped sample
            // sounds on until the next note or rest.
            row += static_cast<size_t>(n.length);
        }
    }
    std::vector<int> order;
    for (size_t i = 0; i < count; ++i) order.push_back(static_cast<int>(i));
    const std::vector<uint8_t> bytes = soundgen::WriteMod(r.out, {sample}, patterns, order);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open too, since writing to a stream that is not open sets its error state.
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 for wrong usage and 1 for a recipe or output that fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: soundgen <recipe.txt> <output folder>\n";
        return 2;
    }
    Recipe recipe;
    std::string error;
    if (!ReadRecipe(argv[1], recipe, error)) {
        std::cerr << "soundgen: " << error << "\n";
        return 1;
    }
    // Joining an absolute path would replace the output folder altogether. The test for ".." looks
    // at the whole text, so a name like "a..b.wav" is refused as well. ReadRecipe has made sure
    // that out is not empty, which front() needs.
    if (recipe.out.find("..") != std::string::npos || recipe.out.front() == '/') {
        std::cerr << "soundgen: out must stay inside the output folder: " << recipe.out << "\n";
        return 1;
    }
    const std::filesystem::path path = std::filesystem::path(argv[2]) / recipe.out;
    // Neither writer makes folders, so this must run before them.
    std::filesystem::create_directories(path.parent_path());
    const bool module = path.extension() == ".mod";
    if (!(module ? WriteModule(recipe, path.string(), error) : WriteSampled(recipe, path.string(), error))) {
        std::cerr << "soundgen: " << error << "\n";
        return 1;
    }
    return 0;
}

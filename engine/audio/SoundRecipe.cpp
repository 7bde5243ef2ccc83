// Reading sound recipes. Recipes are written by hand, so the reader is strict: an unknown member
// (a typo such as "frq") or a value out of range is an error naming the file and the member path.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <span>
#include <sstream>

#include "engine/audio/SoundLibrary.h"

namespace eng {
namespace {

using synth::Curve;
using synth::Envelope;
using synth::Layer;
using synth::Sweep;
using synth::Wave;

// Rejects the first member found in neither list. The second list lets layers and instruments
// share kSoundMembers while each adds its own names, so a new member must be added to a list as
// well as read.
void CheckMembers(const JsonReader& r, std::initializer_list<std::string_view> allowed,
                  std::span<const std::string_view> alsoAllowed = {}) {
    r.ExpectObject();
    for (const auto& [name, value] : r.Value().items()) {
        bool known = std::find(allowed.begin(), allowed.end(), name) != allowed.end() ||
                     std::find(alsoAllowed.begin(), alsoAllowed.end(), name) != alsoAllowed.end();
        if (!known) r.Fail("unknown member \"" + name + "\"");
    }
}

// The range applies only to a value that is present. A fallback is returned unchecked, which lets
// callers pass one outside the range as a mark for "not given", as ReadLayer does with a duration
// of -1.
float ReadNumber(const JsonReader& r, std::string_view member, float fallback, float lo, float hi) {
    float v = fallback;
    r.Read(member, v);
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (r.Has(member) && !(v >= lo && v <= hi)) {
        std::ostringstream os;
        os << "must be from " << lo << " to " << hi << ", got " << v;
        r.Child(member).Fail(os.str());
    }
    return v;
}

// Same contract as ReadNumber: the fallback is not checked against the range.
int ReadInt(const JsonReader& r, std::string_view member, int fallback, int lo, int hi) {
    int v = fallback;
    r.Read(member, v);
    if (r.Has(member) && (v < lo || v > hi)) {
        r.Child(member).Fail("must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
                             ", got " + std::to_string(v));
    }
    return v;
}

Wave ReadWave(const JsonReader& r) {
    std::string name;
    r.ReadValue(name);
    if (name == "sine") return Wave::Sine;
    if (name == "square") return Wave::Square;
    if (name == "saw") return Wave::Saw;
    if (name == "triangle") return Wave::Triangle;
    if (name == "noise") return Wave::Noise;
    r.Fail("unknown wave \"" + name + "\" (expected sine, square, saw, triangle or noise)");
}

// A cutoff: a number, or [from, to] for a sweep over the layer; 0 is off.
Sweep ReadSweep(const JsonReader& r) {
    // A single number fills only `from`; `to` keeps its default.
    Sweep s;
    // Zero needs its own case because it means "off" and lies below the 10 Hz floor.
    auto check = [&r](float hz) {
        if (hz != 0.0f && !(hz >= 10.0f && hz <= 20000.0f))
            r.Fail("a cutoff is 0 (off) or from 10 to 20000 Hz");
    };
    if (r.Value().is_array()) {
        if (r.Value().size() != 2) r.Fail("expected a cutoff or [from, to]");
        r.Element(0).ReadValue(s.from);
        r.Element(1).ReadValue(s.to);
        check(s.from);
        check(s.to);
        // SweepAt raises to / from to a power, so a start of 0 would divide by zero. The reverse,
        // [800, 0], is accepted and holds at 800 Hz, because SweepAt takes an end of 0 as no
        // sweep.
        if (s.from == 0.0f && s.to != 0.0f) r.Fail("a sweep cannot start at 0");
    } else {
        r.ReadValue(s.from);
        check(s.from);
    }
    return s;
}

// `e` arrives by value with the layer's current envelope, and its fields serve as fallbacks.
// {"release": 0.5} on a preset therefore changes the release and keeps the preset's attack, decay
// and sustain.
Envelope ReadEnvelope(const JsonReader& r, Envelope e) {
    CheckMembers(r, {"attack", "decay", "sustain", "release"});
    e.attack = ReadNumber(r, "attack", e.attack, 0.0f, 30.0f);
    e.decay = ReadNumber(r, "decay", e.decay, 0.0f, 30.0f);
    e.sustain = ReadNumber(r, "sustain", e.sustain, 0.0f, 1.0f);
    e.release = ReadNumber(r, "release", e.release, 0.0f, 30.0f);
    return e;
}

// Serves both vibrato and tremolo, whose limits differ: vibrato depth is in semitones, up to 12,
// while tremolo depth is a share of the level, up to 1. A member left out keeps the value already
// in `rate` or `depth`.
void ReadRateDepth(const JsonReader& r, float& rate, float& depth, float maxRate, float maxDepth) {
    CheckMembers(r, {"rate", "depth"});
    rate = ReadNumber(r, "rate", rate, 0.0f, maxRate);
    depth = ReadNumber(r, "depth", depth, 0.0f, maxDepth);
}

// The names ReadSound reads. CheckMembers refuses names missing from its lists, so this array and
// ReadSound have to change together; the array size is part of that.
constexpr std::array<std::string_view, 16> kSoundMembers = {
    "wave",    "freq",    "freqEnd", "slideTime", "slideCurve", "duty",  "voices", "detune",
    "vibrato", "tremolo", "env",     "lowpass",   "highpass",   "poles", "drive",  "seed"};

// The members that shape a sound; shared by effect layers and instrument overrides.
void ReadSound(const JsonReader& r, Layer& l) {
    // The wave is read first because the rules for freq below depend on it. Values already in `l`
    // act as fallbacks throughout, whether they are a new layer's defaults or come from a preset.
    if (auto w = r.TryChild("wave")) l.wave = ReadWave(*w);
    const bool noise = l.wave == Wave::Noise;
    // The "wave" test limits this to recipes that choose noise here. Overriding, say, the gain or
    // drive of a noise layer from a preset leaves its freq as it was.
    if (noise && r.Has("wave") && !r.Has("freq")) l.freq = 0.0f;  // plain noise is white
    // Only noise may have a freq of 0; a pitched oscillator would stand still.
    l.freq = ReadNumber(r, "freq", l.freq, noise ? 0.0f : 1.0f, 20000.0f);
    l.freqEnd = ReadNumber(r, "freqEnd", l.freqEnd, 0.0f, 20000.0f);
    // The exponential slide in the synthesiser divides freqEnd by freq, so a slide from 0 has no
    // meaning.
    if (l.freqEnd > 0.0f && l.freq <= 0.0f) r.Child("freqEnd").Fail("a slide needs a freq");
    l.slideTime = ReadNumber(r, "slideTime", l.slideTime, 0.001f, 60.0f);
    if (auto c = r.TryChild("slideCurve")) {
        std::string curve;
        c->ReadValue(curve);
        if (curve == "exp")
            l.slideCurve = Curve::Exponential;
        else if (curve == "linear")
            l.slideCurve = Curve::Linear;
        else
            c->Fail("unknown curve \"" + curve + "\" (expected exp or linear)");
    }
    l.duty = ReadNumber(r, "duty", l.duty, 0.02f, 0.98f);
    l.voices = ReadInt(r, "voices", l.voices, 1, 16);
    l.detune = ReadNumber(r, "detune", l.detune, 0.0f, 1200.0f);
    if (auto v = r.TryChild("vibrato")) ReadRateDepth(*v, l.vibratoRate, l.vibratoDepth, 50, 12);
    if (auto t = r.TryChild("tremolo")) ReadRateDepth(*t, l.tremoloRate, l.tremoloDepth, 200, 1);
    if (auto e = r.TryChild("env")) l.env = ReadEnvelope(*e, l.env);
    if (auto f = r.TryChild("lowpass")) l.lowpass = ReadSweep(*f);
    if (auto f = r.TryChild("highpass")) l.highpass = ReadSweep(*f);
    l.poles = ReadInt(r, "poles", l.poles, 1, 2);
    l.drive = ReadNumber(r, "drive", l.drive, 0.0f, 50.0f);
    // The seed is read as a signed int and stored unsigned, so a negative seed is accepted and
    // wraps: -1 becomes 4294967295.
    int seed = static_cast<int>(l.seed);
    r.Read("seed", seed);
    l.seed = static_cast<std::uint32_t>(seed);
}

// Reads one layer of an effect or of an instrument. Both accept the same member names at first;
// the three that concern note pitch are then refused by name for effects, which gives a clearer
// message than "unknown member".
Layer ReadLayer(const JsonReader& r, bool instrument) {
    CheckMembers(
        r,
        {"start", "duration", "gain", "pan", "repeat", "every", "ratio", "ratioEnd", "fixedPitch"},
        kSoundMembers);
    Layer l;
    ReadSound(r, l);
    l.start = ReadNumber(r, "start", 0.0f, 0.0f, 60.0f);
    // The -1 survives as "no duration given". RenderEffect then lets the layer last to the end of
    // the sound, and a theme lets it follow the length of the note.
    l.duration = ReadNumber(r, "duration", -1.0f, 0.001f, 60.0f);
    l.gain = ReadNumber(r, "gain", l.gain, 0.0f, 4.0f);
    l.pan = ReadNumber(r, "pan", 0.0f, -1.0f, 1.0f);
    l.repeat = ReadInt(r, "repeat", 1, 1, 256);
    l.every = ReadNumber(r, "every", 0.0f, 0.0f, 60.0f);
    if (l.repeat > 1 && l.every <= 0.0f) r.Fail("\"repeat\" needs \"every\" (seconds apart)");
    // The last repeat starts at start + (repeat - 1) * every. With start 50, repeat 6, every 2 and
    // duration 1 the layer ends at 50 + 10 + 1 = 61 seconds and is refused. A missing duration
    // counts as 0 here.
    if (l.start + (l.repeat - 1) * l.every + std::max(0.0f, l.duration) > 60.0f)
        r.Fail("the layer would sound past 60 seconds");
    if (instrument) {
        l.ratio = ReadNumber(r, "ratio", 1.0f, 0.01f, 32.0f);
        l.ratioEnd = ReadNumber(r, "ratioEnd", 0.0f, 0.0f, 32.0f);
        // A layer that names its frequency is a drum: the note does not change it.
        l.fixedPitch = r.Has("freq");
        // Read after the default is set, so an explicit "fixedPitch": false lets a layer name a
        // freq and still follow the notes.
        r.Read("fixedPitch", l.fixedPitch);
    } else {
        for (const char* m : {"ratio", "ratioEnd", "fixedPitch"})
            if (r.Has(m)) r.Child(m).Fail("only for the layers of an instrument");
    }
    return l;
}

// Each member defaults to 0, and ApplyEcho does nothing when the delay or the mix is 0, so an echo
// needs both to be heard. Feedback stops at 0.95 so that the repeats die away.
synth::Echo ReadEcho(const JsonReader& r) {
    CheckMembers(r, {"delay", "feedback", "mix"});
    synth::Echo e;
    e.delay = ReadNumber(r, "delay", 0.0f, 0.0f, 2.0f);
    e.feedback = ReadNumber(r, "feedback", 0.0f, 0.0f, 0.95f);
    e.mix = ReadNumber(r, "mix", 0.0f, 0.0f, 1.0f);
    return e;
}

synth::EffectRecipe ReadEffect(const JsonReader& r) {
    // "type", "peak" and "volume" are allowed here but read by ParseSoundRecipe; "about" is
    // accepted as a note for people and not read.
    CheckMembers(
        r, {"type", "about", "length", "peak", "volume", "channels", "loop", "layers", "echo"});
    synth::EffectRecipe e;
    // Without a length the -1 stays, and RenderEffect works the length out from the ends of the
    // layers.
    e.length = ReadNumber(r, "length", -1.0f, 0.005f, 60.0f);
    e.channels = ReadInt(r, "channels", 1, 1, 2);
    r.Read("loop", e.loop);
    JsonReader layers = r.Child("layers");
    layers.ExpectArray();
    if (layers.Value().empty()) layers.Fail("needs at least one layer");
    layers.ForEachElement([&](std::size_t, const JsonReader& lr) {
        e.layers.push_back(ReadLayer(lr, false));
        // A layer without a duration lasts as long as the sound, and a sound without a length
        // lasts as long as its layers. One of the two must be given or neither can be worked out.
        if (e.length < 0.0f && e.layers.back().duration < 0.0f)
            lr.Fail("needs a \"duration\" when the sound has no \"length\"");
    });
    if (auto echo = r.TryChild("echo")) e.echo = ReadEcho(*echo);
    if (e.loop && e.length < 0.0f) r.Fail("a loop needs a \"length\"");
    return e;
}

// One step of a track.
struct Token {
    enum Kind { Rest, Hold, Hit } kind = Rest;
    std::vector<float> freqs;
    float velocity = 0.8f;
};

// Decides how a track is written: x, X and o when no layer follows the note, note names otherwise.
// A single layer that follows the note is enough to require note names.
bool IsDrum(const synth::Instrument& inst) {
    return std::all_of(inst.layers.begin(), inst.layers.end(),
                       [](const Layer& l) { return l.fixedPitch; });
}

// Splits the text on white space, one word per step. "C4+G4! - . |" gives three steps: a chord of
// two frequencies at velocity 1, a hold and a rest.
std::vector<Token> ReadTrack(const JsonReader& r, bool drum, float octaveRatio) {
    std::string text;
    r.ReadValue(text);
    std::istringstream in(text);
    std::vector<Token> out;
    std::string word;
    while (in >> word) {
        // A bar line is for the eye only: it adds no step and does not shift the step numbers in
        // messages.
        if (word == "|") continue;
        Token t;
        const std::string where = "step " + std::to_string(out.size() + 1) + ": ";
        if (word == ".") {
            t.kind = Token::Rest;
        } else if (word == "-") {
            t.kind = Token::Hold;
        } else if (drum) {
            t.kind = Token::Hit;
            if (word == "x")
                t.velocity = 0.8f;
            else if (word == "X")
                t.velocity = 1.0f;
            else if (word == "o")
                t.velocity = 0.45f;
            else
                r.Fail(where + "\"" + word + "\" is not a drum hit (x, X, o), '.' or '-'");
        } else {
            t.kind = Token::Hit;
            std::string notes = word;
            // The accent belongs to the whole chord, so it is taken off the end before the split
            // at '+'.
            if (notes.back() == '!') {
                t.velocity = 1.0f;
                notes.pop_back();
            }
            std::istringstream chord(notes);
            std::string one;
            while (std::getline(chord, one, '+')) {
                float f = 0.0f;
                if (!synth::NoteFrequency(one, f))
                    r.Fail(where + "\"" + word +
                           "\" is not a note (C4, F#3, Bb2, chords C4+E4+G4), '.' or '-'");
                // The octave shift is applied here, once, so the frequencies stored in the theme's
                // notes already include it.
                t.freqs.push_back(f * octaveRatio);
            }
        }
        out.push_back(std::move(t));
    }
    if (out.empty()) r.Fail("a track needs at least one step");
    return out;
}

// Builds an instrument in layers of precedence: the preset first, then "layers" replacing the
// preset's layers, then sound members adjusting the first layer. "octave" is allowed here, but
// ReadTheme reads it.
synth::Instrument ReadInstrument(const JsonReader& r, const std::string& name) {
    CheckMembers(r, {"preset", "layers", "gain", "pan", "octave"}, kSoundMembers);
    synth::Instrument inst;
    inst.name = name;
    if (auto p = r.TryChild("preset")) {
        std::string preset;
        p->ReadValue(preset);
        if (!synth::InstrumentPreset(preset, inst)) {
            std::string known;
            for (const auto& n : synth::InstrumentPresetNames())
                known += (known.empty() ? "" : ", ") + n;
            p->Fail("unknown preset \"" + preset + "\" (expected " + known + ")");
        }
        // InstrumentPreset overwrites the whole instrument, its name included, so the recipe's own
        // name is put back.
        inst.name = name;
    }
    if (auto layers = r.TryChild("layers")) {
        inst.layers.clear();
        layers->ForEachElement(
            [&](std::size_t, const JsonReader& lr) { inst.layers.push_back(ReadLayer(lr, true)); });
    }
    // This check must come before layers.front() below, which needs at least one layer.
    if (inst.layers.empty()) r.Fail("needs a \"preset\" or \"layers\"");
    // Sound members on the instrument itself adjust its first layer.
    ReadSound(r, inst.layers.front());
    // Only the first layer stops following the note; on a preset with two pitched layers the
    // second still does.
    if (r.Has("freq")) inst.layers.front().fixedPitch = true;
    inst.gain = ReadNumber(r, "gain", 1.0f, 0.0f, 4.0f);
    inst.pan = ReadNumber(r, "pan", 0.0f, -1.0f, 1.0f);
    return inst;
}

synth::ThemeRecipe ReadTheme(const JsonReader& r) {
    CheckMembers(r, {"type", "about", "tempo", "stepsPerBeat", "beatsPerBar", "bars", "peak",
                     "volume", "instruments", "patterns", "sequence", "echo"});
    synth::ThemeRecipe t;
    // ReadRequired reports a missing member and ReadNumber then checks the range, with the value
    // just read as its fallback. "bars" is handled the same way.
    r.ReadRequired("tempo", t.tempo);
    t.tempo = ReadNumber(r, "tempo", t.tempo, 30.0f, 300.0f);
    t.stepsPerBeat = ReadInt(r, "stepsPerBeat", 4, 1, 16);
    t.beatsPerBar = ReadInt(r, "beatsPerBar", 4, 1, 16);
    r.ReadRequired("bars", t.bars);
    t.bars = ReadInt(r, "bars", t.bars, 1, 256);
    // Limits how much one recipe can ask to be rendered. At tempo 60 with 4 beats a bar, 50 bars
    // last 200 seconds and are refused.
    if (t.LoopSeconds() > 180.0) r.Child("bars").Fail("the loop is longer than 3 minutes");

    // Maps a name to its position in t.instruments. `octaves` is filled in the same order, so one
    // index serves both.
    std::map<std::string, int> index;
    std::vector<int> octaves;
    r.Child("instruments").ForEachMember([&](const std::string& name, const JsonReader& ir) {
        index[name] = static_cast<int>(t.instruments.size());
        t.instruments.push_back(ReadInstrument(ir, name));
        octaves.push_back(ReadInt(ir, "octave", 0, -4, 4));
    });
    if (t.instruments.empty()) r.Child("instruments").Fail("needs at least one instrument");

    // pattern -> instrument -> steps
    std::map<std::string, std::pair<int, std::map<int, std::vector<Token>>>> patterns;
    r.Child("patterns").ForEachMember([&](const std::string& pname, const JsonReader& pr) {
        // Plain references: structured bindings cannot be captured by clang 14's lambdas.
        auto& pattern = patterns[pname];
        int& length = pattern.first;
        auto& tracks = pattern.second;
        // -1 means that no track has set the length yet. The first track sets it and the others
        // must match; if it is still -1 at the end, the pattern had no tracks.
        length = -1;
        pr.ForEachMember([&](const std::string& track, const JsonReader& tr) {
            auto it = index.find(track);
            if (it == index.end()) tr.Fail("no instrument \"" + track + "\"");
            const synth::Instrument& inst = t.instruments[static_cast<std::size_t>(it->second)];
            // An octave of 1 doubles the frequency and -1 halves it.
            float octave =
                std::exp2(static_cast<float>(octaves[static_cast<std::size_t>(it->second)]));
            auto steps = ReadTrack(tr, IsDrum(inst), octave);
            if (length >= 0 && static_cast<int>(steps.size()) != length) {
                tr.Fail("has " + std::to_string(steps.size()) + " steps, the other tracks of " +
                        "the pattern have " + std::to_string(length));
            }
            length = static_cast<int>(steps.size());
            tracks[it->second] = std::move(steps);
        });
        if (length < 0) pr.Fail("a pattern needs at least one track");
    });

    std::vector<std::string> sequence;
    JsonReader seq = r.Child("sequence");
    seq.ReadValue(sequence);
    if (sequence.empty()) seq.Fail("needs at least one pattern");
    // One token list per instrument, covering the whole loop. Patterns are joined before notes are
    // made, so that a token's position is its step in the theme.
    std::vector<std::vector<Token>> flat(t.instruments.size());
    int total = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        auto it = patterns.find(sequence[i]);
        if (it == patterns.end()) seq.Element(i).Fail("no pattern \"" + sequence[i] + "\"");
        const auto& [length, tracks] = it->second;
        for (std::size_t k = 0; k < flat.size(); ++k) {
            // An instrument that the pattern leaves out gets the pattern's length in rests.
            // Without them its later patterns would start too early.
            auto tr = tracks.find(static_cast<int>(k));
            if (tr == tracks.end())
                flat[k].resize(flat[k].size() + static_cast<std::size_t>(length));
            else
                flat[k].insert(flat[k].end(), tr->second.begin(), tr->second.end());
        }
        total += length;
    }
    // The loop length comes from the bars, so a sequence of another length would leave a gap or
    // run past the end. Two bars of 4 beats at 4 steps need exactly 32 steps.
    if (total != t.TotalSteps()) {
        seq.Fail("the sequence is " + std::to_string(total) + " steps long, but " +
                 std::to_string(t.bars) + " bars of " + std::to_string(t.beatsPerBar) +
                 " beats at " + std::to_string(t.stepsPerBeat) + " steps a beat make " +
                 std::to_string(t.TotalSteps()));
    }
    for (std::size_t k = 0; k < flat.size(); ++k) {
        // An index into t.notes rather than a pointer, since the vector reallocates as notes are
        // added.
        std::size_t open = SIZE_MAX;  // the note a hold extends
        for (std::size_t s = 0; s < flat[k].size(); ++s) {
            const Token& tok = flat[k][s];
            if (tok.kind == Token::Hold) {
                // Each hold adds one step, so "C4 - - . E4" gives C4 two extra steps. A hold at
                // the start of a pattern extends a note from the pattern before. After a rest
                // there is no open note and the hold stays silent.
                if (open != SIZE_MAX) ++t.notes[open].steps;
                continue;
            }
            open = SIZE_MAX;
            if (tok.kind == Token::Rest) continue;
            synth::Note n;
            n.instrument = static_cast<int>(k);
            n.step = static_cast<int>(s);
            n.freqs = tok.freqs;
            n.velocity = tok.velocity;
            open = t.notes.size();
            t.notes.push_back(std::move(n));
        }
    }
    if (auto echo = r.TryChild("echo")) t.echo = ReadEcho(*echo);
    return t;
}

}  // namespace

synth::Recipe ParseSoundRecipe(const JsonReader& r, std::string name) {
    r.ExpectObject();
    synth::Recipe recipe;
    recipe.name = std::move(name);
    // Compact JSON text of the recipe. The `replace` handler substitutes invalid UTF-8, where the
    // default one would throw a JSON library exception instead of a JsonError.
    recipe.source = r.Value().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    // "type" may be left out; the recipe is then read as an effect.
    std::string type = "effect";
    r.Read("type", type);
    if (type == "effect")
        recipe.body = ReadEffect(r);
    else if (type == "theme")
        recipe.body = ReadTheme(r);
    else
        r.Child("type").Fail("unknown type \"" + type + "\" (expected effect or theme)");
    // Common to both types, so they are read here once the body has passed its own member check.
    recipe.peak = ReadNumber(r, "peak", recipe.peak, 0.01f, 0.99f);
    recipe.volume = ReadNumber(r, "volume", recipe.volume, 0.0f, 1.0f);
    return recipe;
}

// Faults are caught at two levels. Broken JSON or a wrong top level gives one error and no
// recipes, while a fault inside a recipe costs only that recipe.
SoundFileResult ParseSoundText(std::string_view text, std::string_view sourceName) {
    SoundFileResult result;
    ordered_json doc;
    try {
        doc = ParseJsonText(text, sourceName);
        JsonReader root(doc, std::string(sourceName));
        CheckMembers(root, {"sounds", "about"});
        root.Child("sounds").ExpectObject();
    } catch (const JsonError& e) {
        result.errors.emplace_back(e.what());
        return result;
    }
    JsonReader sounds = JsonReader(doc, std::string(sourceName)).Child("sounds");
    sounds.ForEachMember([&](const std::string& name, const JsonReader& r) {
        // The try sits inside the loop so that the next sound is still read after a bad one.
        try {
            result.recipes.push_back(ParseSoundRecipe(r, name));
        } catch (const JsonError& e) {
            result.errors.emplace_back(e.what());
        }
    });
    return result;
}

SoundFileResult ParseSoundFile(const std::filesystem::path& path) {
    const std::string source = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file passes this test, because copying nothing marks `text` as failed and not `in`.
    // It then goes to ParseJsonText as empty text.
    if (!in || in.bad()) {
        SoundFileResult result;
        result.errors.push_back(source + ": cannot read the file");
        return result;
    }
    return ParseSoundText(text.str(), source);
}

}  // namespace eng

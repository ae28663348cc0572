/*
 * Turns the JSON description of a clip into a SoundRecipe whose values are checked and kept in
 * range. Parse reads the clip's own fields and gives each entry of its layer list to ReadLayer,
 * which reads the shared fields, then those of the layer's type, and sends melody steps through
 * ReadNote and ReadPitch. Each level extends a text saying where it is, so a warning points at the
 * exact entry. A bad layer or note is dropped while its neighbours stay, and the clip fails when
 * no layer is left.
 */
#include "platform/audio/sound_recipe.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace kast {

namespace {

using json = nlohmann::json;

// Limits start, every, duration and the clip's length one by one, not their sum: a layer with
// start 60 and duration 60 passes.
constexpr float kMaxSeconds = 60.0f;

// Reads the fields of one JSON object; every complaint names the file, the clip and the field.
class FieldReader {
public:
    FieldReader(const json& object, std::string where) : m_object(object), m_where(std::move(where)) {}

    const std::string& Where() const { return m_where; }

    // The pointer leads into the JSON object itself. A field set to null counts as present, so it
    // fails the caller's type check with a warning instead of passing as absent.
    const json* Get(const char* key) const {
        auto it = m_object.find(key);
        return it == m_object.end() ? nullptr : &*it;
    }

    template <class... Args> void Warn(const char* key, const Args&... args) const {
        log::Warning(m_where, ": field '", key, "' ", args...);
    }

    // An optional number: absent gives `fallback`, a non-number warns and gives `fallback`, a number
    // outside lo..hi warns and is clamped.
    float Number(const char* key, float fallback, float lo, float hi) const {
        const json* v = Get(key);
        if (v == nullptr) {
            return fallback;
        }
        if (!v->is_number()) {
            Warn(key, "is not a number, using ", fallback);
            return fallback;
        }
        float x = v->get<float>();
        // Both ends are allowed. With a range of 0..2, a volume of 2 passes untouched and 3
        // becomes 2.
        if (x < lo || x > hi) {
            float clamped = std::clamp(x, lo, hi);
            Warn(key, "is ", x, ", outside ", lo, "..", hi, ", using ", clamped);
            return clamped;
        }
        return x;
    }

    // A number the layer cannot do without: absent, not a number or outside lo..hi warns and gives
    // nullopt, and the caller leaves the layer out.
    std::optional<float> Required(const char* key, float lo, float hi) const {
        const json* v = Get(key);
        if (v == nullptr) {
            Warn(key, "is missing, layer skipped");
            return std::nullopt;
        }
        if (!v->is_number()) {
            Warn(key, "is not a number, layer skipped");
            return std::nullopt;
        }
        float x = v->get<float>();
        if (x < lo || x > hi) {
            Warn(key, "is ", x, ", must be within ", lo, "..", hi, ", layer skipped");
            return std::nullopt;
        }
        return x;
    }

    bool Bool(const char* key, bool fallback) const {
        const json* v = Get(key);
        if (v == nullptr) {
            return fallback;
        }
        if (!v->is_boolean()) {
            Warn(key, "is not true or false, using ", fallback ? "true" : "false");
            return fallback;
        }
        return v->get<bool>();
    }

    // Absent gives nullopt quietly; a non-string warns and gives nullopt.
    std::optional<std::string> String(const char* key) const {
        const json* v = Get(key);
        if (v == nullptr) {
            return std::nullopt;
        }
        if (!v->is_string()) {
            Warn(key, "is not a string, ignored");
            return std::nullopt;
        }
        return v->get<std::string>();
    }

    // A nested object such as "envelope": absent gives nullptr quietly, a non-object warns.
    const json* Object(const char* key) const {
        const json* v = Get(key);
        // A wrong type ends in nullptr just like an absent field, so callers need a single test
        // before they build a nested reader.
        if (v != nullptr && !v->is_object()) {
            Warn(key, "is not an object, using defaults");
            return nullptr;
        }
        return v;
    }

    // Catches typos such as "frequency" for "freq", which would otherwise be silently ignored.
    void CheckKnown(std::initializer_list<const char*> known) const {
        // This only warns and changes nothing that is read. A newly supported field must also join
        // the list its caller passes, or it would be read and still reported as unknown.
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            bool found =
                std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
            if (!found) {
                log::Warning(m_where, ": unknown field '", it.key(), "', ignored");
            }
        }
    }

private:
    // Borrowed, not copied: the JSON object must outlive the reader.
    const json& m_object;
    std::string m_where;
};

SoundEnvelope ReadEnvelope(const FieldReader& layer) {
    // The struct's own defaults serve as fallbacks, so an envelope that gives just "attack" keeps
    // the default decay, sustain and release.
    SoundEnvelope env;
    if (const json* e = layer.Object("envelope")) {
        FieldReader r(*e, layer.Where() + " envelope");
        r.CheckKnown({"attack", "decay", "sustain", "release"});
        env.attack = r.Number("attack", env.attack, 0.0f, 10.0f);
        env.decay = r.Number("decay", env.decay, 0.0f, 10.0f);
        env.sustain = r.Number("sustain", env.sustain, 0.0f, 1.0f);
        env.release = r.Number("release", env.release, 0.0f, 10.0f);
    }
    // Edges shorter than a few samples click.
    env.attack = std::max(env.attack, 0.001f);
    // The floors come after reading, so they also cover an authored 0, which is raised without a
    // warning. This one keeps EnvelopeShape::At from dividing by a zero release; at 44100 Hz it is
    // about 132 samples.
    env.release = std::max(env.release, 0.003f);
    return env;
}

SoundVibrato ReadVibrato(const FieldReader& layer) {
    SoundVibrato vib;
    if (const json* v = layer.Object("vibrato")) {
        FieldReader r(*v, layer.Where() + " vibrato");
        r.CheckKnown({"rate", "depth"});
        // VibratoFactor leaves the pitch alone unless rate and depth are both positive, so giving
        // one without the other has no effect.
        vib.rate = r.Number("rate", 0.0f, 0.0f, 30.0f);
        vib.depth = r.Number("depth", 0.0f, 0.0f, 2.0f);
    }
    return vib;
}

SoundEcho ReadEcho(const FieldReader& layer) {
    SoundEcho echo;
    if (const json* v = layer.Object("echo")) {
        FieldReader r(*v, layer.Where() + " echo");
        r.CheckKnown({"time", "feedback", "mix"});
        echo.time = r.Number("time", 0.0f, 0.0f, 2.0f);
        // Must stay below 1: each repeat is then quieter than the one before, and EchoTaps, which
        // divides by log(feedback), never meets log(1) = 0.
        echo.feedback = r.Number("feedback", 0.0f, 0.0f, 0.9f);
        echo.mix = r.Number("mix", 0.0f, 0.0f, 1.0f);
    }
    return echo;
}

SoundLayer::Wave ReadWave(const FieldReader& layer) {
    std::optional<std::string> name = layer.String("wave");
    // No name means the field was absent or was not a string, which String has already reported.
    // Names match by exact case, so "Square" falls through to the warning and plays as sine.
    if (!name || *name == "sine") {
        return SoundLayer::Wave::Sine;
    }
    if (*name == "square") {
        return SoundLayer::Wave::Square;
    }
    if (*name == "triangle") {
        return SoundLayer::Wave::Triangle;
    }
    if (*name == "saw") {
        return SoundLayer::Wave::Saw;
    }
    layer.Warn("wave", "names an unknown waveform '", *name, "', using sine");
    return SoundLayer::Wave::Sine;
}

// One pitch of a note: a name, a MIDI number, or a rest ("-", "rest", null).
bool ReadPitch(const json& v, const std::string& where, std::vector<float>& pitches) {
    // True with nothing added is an intended rest; false is a faulty entry that has been logged.
    // Neither adds a pitch.
    if (v.is_null()) {
        return true;
    }
    if (v.is_number()) {
        // Fractions are kept, so 60.5 is a pitch halfway between C4 and C#4.
        float midi = v.get<float>();
        if (midi < 0.0f || midi > 127.0f) {
            log::Warning(where, ": MIDI note ", midi, " is outside 0..127, played as a rest");
            return false;
        }
        pitches.push_back(midi);
        return true;
    }
    if (v.is_string()) {
        std::string name = v.get<std::string>();
        if (name == "-" || name == "rest") {
            return true;
        }
        if (std::optional<float> midi = SoundRecipe::NoteNumber(name)) {
            pitches.push_back(*midi);
            return true;
        }
        log::Warning(where, ": unknown note '", name, "', played as a rest");
        return false;
    }
    log::Warning(where, ": a note is a name, a MIDI number or a list of them; played as a rest");
    return false;
}

// A melody step is [pitch, beats] or [pitch, beats, velocity], where pitch may be a list (a chord).
std::optional<SoundNote> ReadNote(const json& v, const std::string& where) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) {
        log::Warning(where, ": a note is [note, beats] or [note, beats, velocity], skipped");
        return std::nullopt;
    }
    SoundNote note;
    // The type is tested first because get<float>() throws on a string. A step without a valid
    // length is dropped and later notes move forward, whereas a bad pitch keeps its beats as a
    // rest.
    if (!v[1].is_number() || v[1].get<float>() <= 0.0f) {
        log::Warning(where, ": field 'beats' must be a positive number, note skipped");
        return std::nullopt;
    }
    // Longer steps are cut to 64 beats without a warning; velocity below is clamped just as
    // quietly.
    note.beats = std::min(v[1].get<float>(), 64.0f);
    if (v.size() == 3) {
        if (v[2].is_number()) {
            note.velocity = std::clamp(v[2].get<float>(), 0.0f, 1.0f);
        } else {
            log::Warning(where, ": field 'velocity' is not a number, using 1");
        }
    }
    // A bad entry in a chord drops out and the others still sound: ["C4", "X9", "G4"] gives 60 and
    // 67. An empty list is a rest.
    if (v[0].is_array()) {
        for (const json& p : v[0]) {
            ReadPitch(p, where, note.pitches);
        }
    } else {
        ReadPitch(v[0], where, note.pitches);
    }
    return note;
}

std::optional<SoundLayer> ReadLayer(const json& v, const std::string& where) {
    if (!v.is_object()) {
        log::Warning(where, ": a layer is an object, skipped");
        return std::nullopt;
    }
    FieldReader r(v, where);
    SoundLayer layer;
    std::optional<std::string> type = r.String("type");
    if (!type) {
        r.Warn("type", "is missing, layer skipped");
        return std::nullopt;
    }

    // The shared fields are read before the type is looked at. Each branch below then passes
    // CheckKnown its complete list of keys, these included, so a new shared field has to be added
    // to all three lists.
    layer.start = r.Number("start", 0.0f, 0.0f, kMaxSeconds);
    layer.volume = r.Number("volume", 1.0f, 0.0f, 2.0f);
    layer.pan = r.Number("pan", 0.0f, -1.0f, 1.0f);
    layer.envelope = ReadEnvelope(r);
    layer.echo = ReadEcho(r);
    layer.lowCut = r.Number("lowCut", 0.0f, 0.0f, 20000.0f);
    layer.highCut = r.Number("highCut", 0.0f, 0.0f, 20000.0f);
    // The cast drops fractions, so 2.9 repeats become 2. The lower bound of 1 means the layer
    // sounds at least once and LayerEnd's repeat - 1 is never negative.
    layer.repeat = static_cast<int>(r.Number("repeat", 1.0f, 1.0f, 1000.0f));
    layer.every = r.Number("every", 0.0f, 0.0f, kMaxSeconds);
    // With no spacing, every repeat would land on the same frames and only make the layer louder.
    if (layer.repeat > 1 && layer.every <= 0.0f) {
        r.Warn("every", "must be positive when a layer repeats, played once");
        layer.repeat = 1;
    }

    if (*type == "tone") {
        r.CheckKnown({"type", "start", "volume", "pan", "envelope", "echo", "lowCut", "highCut", "repeat",
                      "every", "wave", "freq", "toFreq", "duration", "vibrato"});
        layer.type = SoundLayer::Type::Tone;
        // Every field is read before giving up, so one pass over the log shows all that is wrong.
        std::optional<float> freq = r.Required("freq", 10.0f, 20000.0f);
        std::optional<float> duration = r.Required("duration", 0.001f, kMaxSeconds);
        layer.toFreq = r.Number("toFreq", 0.0f, 0.0f, 20000.0f);
        // The range above must admit 0, which stands for no sweep, so the gap up to 10 Hz is
        // closed here: 5 becomes 0, while 10 is kept.
        if (layer.toFreq > 0.0f && layer.toFreq < 10.0f) {
            r.Warn("toFreq", "is below 10 Hz, no sweep");
            layer.toFreq = 0.0f;
        }
        layer.wave = ReadWave(r);
        layer.vibrato = ReadVibrato(r);
        if (!freq || !duration) {
            return std::nullopt;
        }
        layer.freq = *freq;
        layer.duration = *duration;
    } else if (*type == "noise") {
        r.CheckKnown({"type", "start", "volume", "pan", "envelope", "echo", "lowCut", "highCut", "repeat",
                      "every", "color", "duration", "toHighCut"});
        layer.type = SoundLayer::Type::Noise;
        std::optional<float> duration = r.Required("duration", 0.001f, kMaxSeconds);
        // An absent, non-string or unknown colour leaves the struct's default, white.
        std::optional<std::string> color = r.String("color");
        if (color && *color == "pink") {
            layer.color = SoundLayer::Color::Pink;
        } else if (color && *color != "white") {
            r.Warn("color", "names an unknown noise colour '", *color, "', using white");
        }
        // Matters only together with a positive highCut, since Filter skips the low-pass
        // altogether when highCut is 0.
        layer.toHighCut = r.Number("toHighCut", 0.0f, 0.0f, 20000.0f);
        if (!duration) {
            return std::nullopt;
        }
        layer.duration = *duration;
    } else if (*type == "melody") {
        r.CheckKnown({"type", "start", "volume", "pan", "envelope", "echo", "lowCut", "highCut", "repeat",
                      "every", "wave", "vibrato", "bpm", "gate", "transpose", "detune", "notes"});
        layer.type = SoundLayer::Type::Melody;
        layer.wave = ReadWave(r);
        layer.vibrato = ReadVibrato(r);
        // BeatSeconds divides 60 by this, so it must stay above 0. At 120 a beat lasts 0.5 s, and
        // a gate of 0.9 then holds a one-beat note for 0.45 s before its release.
        layer.bpm = r.Number("bpm", 120.0f, 20.0f, 2000.0f);
        layer.gate = r.Number("gate", 0.9f, 0.05f, 1.0f);
        layer.transpose = r.Number("transpose", 0.0f, -48.0f, 48.0f);
        layer.detune = r.Number("detune", 0.0f, -100.0f, 100.0f);
        const json* notes = r.Get("notes");
        if (notes == nullptr || !notes->is_array() || notes->empty()) {
            r.Warn("notes", "must be a non-empty list, layer skipped");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < notes->size(); ++i) {
            // The index is the place in the JSON list, counted from 0, and does not shift when
            // earlier notes are skipped.
            std::string noteWhere = where + " notes[" + std::to_string(i) + "]";
            if (std::optional<SoundNote> note = ReadNote((*notes)[i], noteWhere)) {
                layer.notes.push_back(std::move(*note));
            }
        }
        // Rests count as usable notes, so a melody made only of rests passes and renders silence.
        if (layer.notes.empty()) {
            r.Warn("notes", "has no usable note, layer skipped");
            return std::nullopt;
        }
    } else {
        r.Warn("type", "names an unknown layer type '", *type, "', layer skipped");
        return std::nullopt;
    }
    return layer;
}

} // namespace

// Adds the letter's semitone, the accidental and twelve per octave. "F#3" is 5 + 1 + (3 + 1) * 12
// = 54.
std::optional<float> SoundRecipe::NoteNumber(std::string_view note) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // The shortest name is a letter and a digit; this also makes reading note[1] below valid.
    if (note.size() < 2) {
        return std::nullopt;
    }
    // Only the letter ignores case; a flat must be a lowercase b. "bb3" is therefore B flat 3, 58.
    // The unsigned char cast is needed because toupper is undefined for negative values.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    if (letter < 'A' || letter > 'G') {
        return std::nullopt;
    }
    int semitone = kSemitone[letter - 'A'];
    std::size_t i = 1;
    if (note[i] == '#') {
        ++semitone;
        ++i;
    } else if (note[i] == 'b') {
        // May leave 0..11, which the sum below absorbs: "Cb4" is 60 - 1 = 59, the same as "B3".
        --semitone;
        ++i;
    }
    int octave = 0;
    const char* first = note.data() + i;
    const char* last = note.data() + note.size();
    auto [end, error] = std::from_chars(first, last, octave);
    // The whole rest of the text must be the octave: "C#" has no digits and "C4x" has a leftover,
    // so both are refused. A minus sign is accepted, a plus sign is not.
    if (error != std::errc{} || end != last || first == last) {
        return std::nullopt;
    }
    int midi = (octave + 1) * 12 + semitone;
    // The top of the range is "G9", 10 * 12 + 7 = 127; "G#9" and "Cb-1" fall just outside it.
    if (midi < 0 || midi > 127) {
        return std::nullopt;
    }
    return static_cast<float>(midi);
}

std::optional<SoundRecipe> SoundRecipe::Parse(std::string_view name, const nlohmann::json& object,
                                              std::string_view source) {
    std::string where = std::string(source) + ": clip '" + std::string(name) + "'";
    if (!object.is_object()) {
        log::Warning(where, ": a clip is an object, skipped");
        return std::nullopt;
    }
    FieldReader r(object, where);
    r.CheckKnown({"volume", "stereo", "loop", "length", "layers"});
    SoundRecipe recipe;
    recipe.name = std::string(name);
    recipe.volume = r.Number("volume", 1.0f, 0.0f, 2.0f);
    recipe.stereo = r.Bool("stereo", false);
    recipe.loop = r.Bool("loop", false);
    // A positive length overrides the ends of the layers: Synthesise cuts off what runs past it,
    // or wraps it to the start when the clip loops.
    recipe.length = r.Number("length", 0.0f, 0.0f, kMaxSeconds);

    const json* layers = r.Get("layers");
    if (layers == nullptr || !layers->is_array()) {
        r.Warn("layers", "must be a list of layers, clip skipped");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        std::string layerWhere = where + " layers[" + std::to_string(i) + "]";
        if (std::optional<SoundLayer> layer = ReadLayer((*layers)[i], layerWhere)) {
            // Kept layers close ranks, so a layer's place here can differ from its index in the
            // log. Noise is seeded from this place, so dropping an earlier layer changes how later
            // noise layers come out.
            recipe.layers.push_back(std::move(*layer));
        }
    }
    // An empty list passes the type check above and ends here, as does one whose layers were all
    // refused.
    if (recipe.layers.empty()) {
        r.Warn("layers", "has no usable layer, clip skipped");
        return std::nullopt;
    }
    return recipe;
}

} // namespace kast

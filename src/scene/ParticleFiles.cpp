/*
 * Parses the particle text files. ForEachLine hands each line read by CPSectionReader to a
 * callback. LineFields splits that line into tokens and wraps them in CheckedItems, which reads
 * fields by index and notes whether any was refused. Quad and emitter lines reach their sink only
 * when every field was accepted; every flame line reaches its sink, with refused fields keeping
 * their defaults.
 */
#include "scene/ParticleFiles.h"

#include <optional>
#include <string_view>

#include "core/Budgets.h"
#include "core/CheckedItems.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

// Any count of 0 or less makes no atlas.
constexpr NumberRange kAtlasCount{kLeastWhole, kMostAtlasFrames};

// The tokens of a line and their checked reader; the entry is the line's
// first token.
class LineFields {
public:
    // tokens_ is declared before items_, so it is built first and Entry() can read it here.
    LineFields(const char* file, const std::string& line, const char* delimiter)
        : tokens_(CPTokenizer::Split(line, delimiter, true)), items_(file, Entry(), tokens_) {}
    LineFields(const char* file, std::string_view entry, const std::string& line, const char* delimiter)
        : tokens_(CPTokenizer::Split(line, delimiter, true)), items_(file, entry, tokens_) {}

    // Not copyable: items_ was built from this object's own tokens_.
    LineFields(const LineFields&) = delete;
    LineFields& operator=(const LineFields&) = delete;

    CheckedItems& Items() { return items_; }

private:
    // An empty line gives an empty entry.
    std::string_view Entry() const { return tokens_.empty() ? std::string_view() : tokens_[0]; }

    std::vector<std::string> tokens_;
    CheckedItems items_;
};

void ForEachLine(const void* data, int32_t size, const std::function<void(const std::string&)>& take) {
    CPSectionReader lines(data, size);
    for (std::string line; lines.ReadLine(line);) {
        take(line);
    }
}

// "a:r:g:b:size" groups separated by ","; none when a number is refused.
std::optional<std::vector<QuadKey>> ParseKeys(const char* file, std::string_view entry, const std::string& text) {
    std::vector<QuadKey> keys;
    // Example: "1:0.5:0.5:0.5:2,0:1:1:1:4" makes two keys, the first with alpha 1, red, green and
    // blue 0.5 and size 2.
    for (const std::string& group : CPTokenizer::Split(text, ",", true)) {
        LineFields fields(file, entry, group, ":");
        CheckedItems& values = fields.Items();
        keys.push_back(QuadKey{values.Number(0, "key alpha", kAnyAmount), values.Number(1, "key red", kAnyAmount),
                               values.Number(2, "key green", kAnyAmount), values.Number(3, "key blue", kAnyAmount),
                               values.Number(4, "key size", kAnyDistance)});
        // One refused group drops every key of the line, so the definition is not added.
        if (!values.Usable()) {
            return std::nullopt;
        }
    }
    return keys;
}

// With columns there are at most so many rows; without, any.
NumberRange RowRange(int32_t columns) {
    // Keeps columns × rows within kMostAtlasFrames: 4 columns allow at most kMostAtlasFrames / 4
    // rows, rounded down.
    return columns > 0 ? NumberRange{kLeastWhole, static_cast<double>(kMostAtlasFrames / columns)} : kAtlasCount;
}

}  // namespace

void ReadQuadDefinitions(const char* file, const void* data, int32_t size, const QuadDefinitionSink& add) {
    ForEachLine(data, size, [&](const std::string& text) {
        LineFields fields(file, text, " ");
        CheckedItems& line = fields.Items();
        QuadDefinitionLine definition;
        definition.name = line.Text(0);
        definition.texture = line.Text(1);
        definition.effect = line.Text(2);
        // Columns are read before rows because the rows' range depends on them.
        definition.atlasColumns = line.Whole(3, "atlas columns", kAtlasCount);
        definition.atlasRows = line.Whole(4, "atlas rows", RowRange(definition.atlasColumns));
        // Tokens 5 and 6 are not read here.
        definition.layerOffset = line.Whole(7, "layer offset", kAnyLayer);
        if (!line.Usable()) {
            return;
        }
        // The definition's name is the entry named when a key number is refused.
        std::optional<std::vector<QuadKey>> keys = ParseKeys(file, definition.name, line.Text(8));
        if (keys) {
            definition.keys = std::move(*keys);
            add(definition);
        }
    });
}

void ReadEmitterDefinitions(const char* file, const void* data, int32_t size, const EmitterDefinitionSink& add) {
    ForEachLine(data, size, [&](const std::string& text) {
        LineFields fields(file, text, " ");
        CheckedItems& line = fields.Items();
        ParticleEmitterDef emitter;
        emitter.particleName = line.Text(1);
        emitter.life = line.Number(2, "life", kAnyTime);
        emitter.size = line.Number(3, "size", kAnyDistance);
        emitter.growth = line.Number(4, "growth", kAnyDistance);
        // Any nonzero whole number means fade.
        emitter.fade = line.Whole(5, "fade flag", kAnyWhole) != 0;
        emitter.speed = line.Number(6, "speed", kAnyDistance);
        emitter.spread = line.Whole(7, "spread", kAnyWhole);
        emitter.direction = line.Vector(8, "direction", kAnyAmount);
        emitter.acceleration = line.Vector(11, "acceleration", kAnyDistance);
        emitter.box = line.Vector(14, "box", kAnyDistance);
        if (line.Usable()) {
            // Token 0 is the system name the emitter is filed under.
            add(line.Text(0), emitter);
        }
    });
}

// A field refused keeps the value a system has of its own.
void ReadFlameDefinitions(const char* file, const void* data, int32_t size, const FlameDefinitionSink& add) {
    int32_t type = 0;
    ForEachLine(data, size, [&](const std::string& text) {
        // type counts every line, so the entries read flame 0, flame 1 and so on in file order,
        // matching the flame types.
        const std::string entry = "flame " + std::to_string(type++);
        LineFields fields(file, entry, text, ";");
        const CheckedItems& line = fields.Items();
        const auto read = [&](size_t index, const char* field, const NumberRange& range, float& value) {
            const NumberSource source{file, entry, field, "the flame keeps its default"};
            // A refused number leaves the default already held in value.
            value = ReadCheckedFloat(line.Text(index), range, source).value_or(value);
        };
        FlameDefinitionLine flame;
        flame.emitters = CPTokenizer::Split(line.Text(0), ",", true);
        // The interval's accepted range is derived from the token's own value.
        read(1, "emission interval", IntervalRange(TextToFloat(line.Text(1))), flame.interval);
        read(2, "lifetime", kAnyTime, flame.lifetime);
        read(3, "damage", kAnyAmount, flame.damage);
        // Added even when every field was refused, so each line's position stays its flame type.
        add(flame);
    });
}

#include "scene/ParticleFiles.h"

#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// The tokens of a line; those it lacks read as empty.
class LineFields {
public:
    LineFields(const std::string& line, const char* delimiter) : tokens_(CPTokenizer::Split(line, delimiter, true)) {}

    const std::string& Text(size_t index) const { return index < tokens_.size() ? tokens_[index] : empty_; }
    int32_t Int(size_t index) const { return TextToInt(Text(index)); }
    float Float(size_t index) const { return TextToFloat(Text(index)); }
    D3DXVECTOR3 Vector(size_t first) const { return {Float(first), Float(first + 1), Float(first + 2)}; }

private:
    std::vector<std::string> tokens_;
    std::string empty_;
};

void ForEachLine(const void* data, int32_t size, const std::function<void(const std::string&)>& take) {
    CPSectionReader lines(data, size);
    for (std::string line; lines.ReadLine(line);) {
        take(line);
    }
}

// "a:r:g:b:size" groups separated by ",".
std::vector<QuadKey> ParseKeys(const std::string& text) {
    std::vector<QuadKey> keys;
    for (const std::string& group : CPTokenizer::Split(text, ",", true)) {
        const LineFields values(group, ":");
        keys.push_back(QuadKey{values.Float(0), values.Float(1), values.Float(2), values.Float(3), values.Float(4)});
    }
    return keys;
}

}  // namespace

void ReadQuadDefinitions(const void* data, int32_t size, const QuadDefinitionSink& add) {
    ForEachLine(data, size, [&](const std::string& line) {
        const LineFields fields(line, " ");
        QuadDefinitionLine definition;
        definition.name = fields.Text(0);
        definition.texture = fields.Text(1);
        definition.effect = fields.Text(2);
        definition.atlasColumns = fields.Int(3);
        definition.atlasRows = fields.Int(4);
        definition.layerOffset = fields.Int(7);
        definition.keys = ParseKeys(fields.Text(8));
        add(definition);
    });
}

void ReadEmitterDefinitions(const void* data, int32_t size, const EmitterDefinitionSink& add) {
    ForEachLine(data, size, [&](const std::string& line) {
        const LineFields fields(line, " ");
        ParticleEmitterDef emitter;
        emitter.particleName = fields.Text(1);
        emitter.life = fields.Float(2);
        emitter.size = fields.Float(3);
        emitter.growth = fields.Float(4);
        emitter.fade = fields.Int(5) != 0;
        emitter.speed = fields.Float(6);
        emitter.spread = fields.Int(7);
        emitter.direction = fields.Vector(8);
        emitter.acceleration = fields.Vector(11);
        emitter.box = fields.Vector(14);
        add(fields.Text(0), emitter);
    });
}

void ReadFlameDefinitions(const void* data, int32_t size, const FlameDefinitionSink& add) {
    ForEachLine(data, size, [&](const std::string& line) {
        const LineFields fields(line, ";");
        FlameDefinitionLine flame;
        flame.emitters = CPTokenizer::Split(fields.Text(0), ",", true);
        flame.interval = fields.Float(1);
        flame.lifetime = fields.Float(2);
        flame.damage = fields.Float(3);
        add(flame);
    });
}

#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One ".rdf" model description, parsed: the mesh entry of its first
// line, the model keys (records kept in file order, single values last one
// wins) and the named sections of node keys. Keys, values and section names
// are lower-cased; the mesh entry keeps its case.
class ModelDescription {
public:
    using Section = std::unordered_map<std::string, std::string>;

    ModelDescription(const void* data, int32_t size);

    const std::string& GetMeshSpec() const { return meshSpec_; }
    const std::vector<std::string>& GetSprites() const { return sprites_; }
    const std::vector<std::string>& GetLods() const { return lods_; }
    const std::vector<std::string>& GetLights() const { return lights_; }
    const std::vector<std::string>& GetLineKeyPoints() const { return lineKeyPoints_; }
    const std::vector<std::string>& GetParticleSystems() const { return particleSystems_; }
    const std::string& GetLineColor() const { return lineColor_; }
    const std::string& GetDescription() const { return description_; }
    const std::string& GetShadowTextures() const { return shadowTextures_; }

    // The section of a node: its own name, else the name without trailing
    // digits, else without trailing digits and underscores; an empty one
    // when none exists. A description once parsed never changes, so every
    // model built from it shares it.
    const Section& SectionFor(const std::string& nodeName) const;
    // The section of exactly that name, empty when missing.
    const Section& SectionNamed(const std::string& name) const;
    bool HasSection(const std::string& name) const { return sections_.count(name) != 0; }

private:
    // True when the key is a model key (and was taken).
    bool TakeModelKey(const std::string& key, const std::string& value);

    std::string meshSpec_;
    std::vector<std::string> sprites_;
    std::vector<std::string> lods_;
    std::vector<std::string> lights_;
    std::vector<std::string> lineKeyPoints_;
    std::vector<std::string> particleSystems_;
    std::string lineColor_;
    std::string description_;
    std::string shadowTextures_;
    std::unordered_map<std::string, Section> sections_;
};

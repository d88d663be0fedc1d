#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Render/PVertex.h"

// A small per-vertex animation run every time its render object writes its
// vertices: it writes modified copies of a run of vertices.
class CPVertexModifier {
public:
    CPVertexModifier() = default;
    // Advances the modifier's clock.
    virtual void Update(float seconds) = 0;
    virtual ~CPVertexModifier() = default;
    // Writes count modified copies of source; the two may be the same array.
    virtual void Apply(CPVertex* destination, const CPVertex* source, int32_t count) = 0;
    // Same kind, parameters and current state.
    virtual std::unique_ptr<CPVertexModifier> Clone() const = 0;
    // Back to the starting state.
    virtual void Reset() {}

    // One entry of a "vertexeffect" list: a kind name and its parameters.
    // Unknown names, wrong counts and non-numeric parameters give nothing;
    // so does a number out of its range, logged with the file, the entry
    // (the node) and the field.
    static std::unique_ptr<CPVertexModifier> Create(const std::string& name,
                                                    const std::vector<std::string>& parameters,
                                                    std::string_view file, std::string_view entry);

protected:
    CPVertexModifier(const CPVertexModifier&) = default;
    CPVertexModifier& operator=(const CPVertexModifier&) = default;

    template <class Change>
    static void ForEachVertex(CPVertex* destination, const CPVertex* source, int32_t count, Change change) {
        for (int32_t i = 0; i < count; ++i) {
            CPVertex vertex = source[i];
            change(vertex);
            destination[i] = vertex;
        }
    }

    // Diffuse colour with the given alpha byte and white red, green and blue.
    static uint32_t WhiteWithAlpha(int64_t alpha) { return (static_cast<uint32_t>(alpha) & 0xFFu) << 24 | 0xFFFFFFu; }
};

#include "DynamicSky/SkyLineReader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/PTokenizer.h"

using plat::gfxx::D3DXVECTOR3;

// Words are split at single spaces, quotes kept whole. The texts of the
// values before are written over, so a line takes no new memory once the
// lines before it held as many values.
void SkyLineReader::Next() {
    count_ = 0;
    if (!NextLine()) {
        runOut_ = true;
        return;
    }
    bool label = true;
    CPTokenizer::ForEachToken(GetLine(), " ", true, [this, &label](std::string_view word) {
        if (label) {
            label = false;
            return;
        }
        if (count_ == values_.size()) {
            values_.emplace_back();
        }
        values_[count_++].assign(word);
    });
}

// The C conversion, kept within 32 bits.
int32_t SkyLineReader::Int(size_t index) const {
    if (index >= count_) {
        return 0;
    }
    const long value = std::strtol(values_[index].c_str(), nullptr, 10);
    constexpr long kLow = std::numeric_limits<int32_t>::min();
    constexpr long kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value < kLow ? kLow : value > kHigh ? kHigh : value);
}

// The C conversion; what is not a finite number reads as 0.
float SkyLineReader::Float(size_t index) const {
    if (index >= count_) {
        return 0.0f;
    }
    const float value = std::strtof(values_[index].c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

std::string SkyLineReader::Name(size_t index) const { return index < count_ ? values_[index] : std::string(); }

int32_t SkyLineReader::ReadInt() {
    Next();
    return Int(0);
}

float SkyLineReader::ReadFloat() {
    Next();
    return Float(0);
}

std::string SkyLineReader::ReadName() {
    Next();
    return Name(0);
}

D3DXVECTOR3 SkyLineReader::ReadVector() {
    Next();
    return D3DXVECTOR3(Float(0), Float(1), Float(2));
}

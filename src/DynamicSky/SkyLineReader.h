#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PSectionReader.h"
#include "platform/gfxx/Math.h"

// Reads the sky module's text files a line at a time. Every line starts with
// a label whose content does not matter; the values follow it. A value the
// line lacks reads as 0 or as an empty name; reading past the last line
// gives the same and marks the reader as run out.
class SkyLineReader : public CPSectionReader {
public:
    SkyLineReader(const void* data, int32_t size) : CPSectionReader(data, size) {}

    // The values of the next line.
    void Next();
    bool HasRunOut() const { return runOut_; }

    // The first value of the next line.
    int32_t ReadInt();
    float ReadFloat();
    std::string ReadName();
    // The first three values of the next line.
    plat::gfxx::D3DXVECTOR3 ReadVector();

    int32_t Int(size_t index) const;
    float Float(size_t index) const;
    std::string Name(size_t index) const;

private:
    std::vector<std::string> values_;  // the first count_ are the line's
    size_t count_ = 0;
    bool runOut_ = false;
};

// The sky files' line reader: each line's label passed over, its values
// split at single spaces with quotes kept whole, and a value a line lacks
// read as nothing, whatever the lines before it held.
#include <gtest/gtest.h>

#include <string>

#include "DynamicSky/SkyLineReader.h"

namespace {

TEST(SkyLineReader, ReadsEachLinesOwnValuesAfterItsLabel) {
    const std::string text =
        "many 1 2 3 4 5 6\n"
        "few 7\n"
        "quoted \"a b\" \"\"\"c\"\"\" d\n"
        "gaps 1  2\n"
        "bare\n";
    SkyLineReader reader(text.data(), static_cast<int32_t>(text.size()));
    reader.Next();
    EXPECT_EQ(reader.Int(5), 6);

    reader.Next();
    EXPECT_EQ(reader.Int(0), 7);
    EXPECT_EQ(reader.Int(1), 0);
    EXPECT_EQ(reader.Float(5), 0.0f);
    EXPECT_EQ(reader.Name(2), "");

    reader.Next();
    EXPECT_EQ(reader.Name(0), "a b");
    EXPECT_EQ(reader.Name(1), "\"c\"");
    EXPECT_EQ(reader.Name(2), "d");
    EXPECT_EQ(reader.Name(3), "");

    const plat::gfxx::D3DXVECTOR3 gaps = reader.ReadVector();
    EXPECT_EQ(gaps.x, 1.0f);
    EXPECT_EQ(gaps.y, 0.0f);
    EXPECT_EQ(gaps.z, 2.0f);

    EXPECT_EQ(reader.ReadName(), "");
    EXPECT_FALSE(reader.HasRunOut());
    EXPECT_EQ(reader.ReadInt(), 0);
    EXPECT_TRUE(reader.HasRunOut());
}

}  // namespace

// Reading an interface file from arbitrary bytes: no crash, no hang, every
// block has the lines of its kind, and every element line reads.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "interface/InterfaceFile.h"

namespace {

size_t LinesOf(InterfaceElementBlock::Kind kind) { return kind == InterfaceElementBlock::Button ? 3 : 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
    InterfaceFileContents contents;
    if (!ReadInterfaceFile(data, length, contents)) {
        return 0;
    }
    if (contents.effect != "interface.fx" && contents.effect != "interface2.fx") {
        __builtin_trap();
    }
    for (const InterfaceElementBlock& block : contents.elements) {
        if (block.lines.size() != LinesOf(block.kind)) {
            __builtin_trap();
        }
        for (const std::string& line : block.lines) {
            SplitElementLine(line);
            ReadEditBoxLine(line);
            ReadTextLine(line);
        }
    }
    return 0;
}

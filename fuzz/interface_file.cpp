// An interface file of arbitrary bytes: read by the file's reader, every
// block has the lines of its kind and every element line reads; loaded as
// the game loads an interface (written as "Data\Interface\fuzz1024.int" of
// a scratch game folder), each block is one element or one child of the
// interface, and a refusal anywhere in the load leaves nothing behind, in
// the interface either. No crash, no hang.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/PLog.h"
#include "interface/InterfaceFile.h"
#include "interface/PInterface.h"

namespace {

size_t LinesOf(InterfaceElementBlock::Kind kind) { return kind == InterfaceElementBlock::Button ? 3 : 1; }

void CheckBlocks(const InterfaceFileContents& contents) {
    Check(contents.effect == "interface.fx" || contents.effect == "interface2.fx");
    for (const InterfaceElementBlock& block : contents.elements) {
        Check(block.lines.size() == LinesOf(block.kind));
        for (const std::string& line : block.lines) {
            SplitElementLine(line);
            ReadEditBoxLine(line);
            ReadTextLine(line);
        }
    }
}

CPRefPtr<CPInterface> NewInterface() { return CPRefPtr<CPInterface>(new CPInterface); }

// A window or button is an element, a cursor window, an edit box or a text
// a child of the interface.
bool LoadsEveryBlock(const CPRefPtr<CPInterface>& ui, size_t blocks) {
    ui->Load("fuzz", 0);
    return ui->GetElements().size() + ui->GetChildren().size() == blocks;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
    InterfaceFileContents contents;
    const bool read = ReadInterfaceFile(data, length, contents);
    if (read) {
        CheckBlocks(contents);
    }
    fuzzscratch::Write("data/interface/fuzz1024.int", data, size);
    const fuzzscratch::Inside scratch;
    const size_t blocks = contents.elements.size();
    Check(LoadsEveryBlock(NewInterface(), blocks));
    // A script keeps a refused interface, which must keep nothing of it.
    fuzzrefusal::Sweep(data, size, refusal::KeepingRefused(
        NewInterface, [blocks](const CPRefPtr<CPInterface>& ui) { return LoadsEveryBlock(ui, blocks); }));
    CollectGarbage();
    return 0;
}

#include "Sound/SoundList.h"

#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

void ReadSoundList(const void* data, int32_t size, const SoundListEntry& add) {
    CPSectionReader lines(data, size);
    for (std::string line; lines.ReadLine(line);) {
        CPTokenizer fields(line, ";", true);
        std::string name;
        std::string fileName;
        std::string kind;
        fields.NextToken(name);
        fields.NextToken(fileName);
        fields.NextToken(kind);
        add(name, fileName, ToLowerText(kind) == "3d");
    }
}

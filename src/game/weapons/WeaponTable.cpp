/*
 * Turns weapon-table text into WeaponLine records, one per line. It also splits a line's parameter
 * text into trimmed items.
 */
#include "game/weapons/WeaponTable.h"

#include "core/PSectionReader.h"
#include "core/PTokenizer.h"

void ReadWeaponTable(const void* data, int32_t size, const WeaponLineSink& add) {
    CPSectionReader reader(data, size);
    std::string line;
    while (reader.ReadLine(line)) {
        const std::vector<std::string> fields = CPTokenizer::Split(line, " ", true);
        WeaponLine weapon;
        // A line with no fields still reaches the sink, with an empty name and type.
        weapon.name = fields.empty() ? std::string() : fields[0];
        weapon.type = fields.size() > 1 ? fields[1] : std::string();
        for (size_t i = 2; i < fields.size(); ++i) {
            // The fields are joined with no separator. "a; b" splits into "a;" and "b" and rejoins
            // as "a;b".
            weapon.parameters += fields[i];
        }
        add(weapon);
    }
}

std::vector<std::string> SplitShotParameters(const std::string& parameters) {
    return CPTokenizer::Split(parameters, ";", true);
}

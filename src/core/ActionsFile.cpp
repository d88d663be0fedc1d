/*
 * Writes the bindings as text lines through a file writer, which saves them at the end.
 */
#include "core/ActionsFile.h"

#include "core/PFileWriter.h"

plat::HRESULT WriteActionsFile(const std::string& path, const std::vector<std::string>& names,
                               ActionBindings& bindings) {
    CPFileWriter writer(path);
    for (const std::string& name : names) {
        // operator[] inserts an empty binding for an unbound name, so its line reads
        // "name;;;false".
        const ActionBinding& binding = bindings[name];
        const bool mouse = binding.mouse != 0;
        const std::string line = name + ";" + binding.value + ";" +
                                 (mouse ? std::to_string(binding.code) : binding.keyName) + ";" +
                                 (mouse ? "true" : "false") + "\r\n";
        writer.Write(line.data(), static_cast<int32_t>(line.size()));
    }
    return writer.Save();
}

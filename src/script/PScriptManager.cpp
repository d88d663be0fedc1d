/*
 * Keeps the listed scripts in a name map and a category map and routes commands to them.
 * LoadScriptList checks that the list file is text and passes each line to LoadListLine, which
 * builds and loads a script and registers it through AddScript. Sends by name or by category both
 * end in SendCommandByObject, and a send by name reuses the entry it found last. The constructor
 * publishes the host for GetScriptManager, and the destructor withdraws it.
 */
#include "script/PScriptManager.h"

#include <algorithm>

#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/ReadFailure.h"
#include "core/TextUtils.h"

namespace {

CPScriptManager* g_ScriptManager = nullptr;

constexpr size_t kTableBuckets = 100;
constexpr const char* kListPath = "data/scripts/list.dat";

// Text files hold no control characters but tabs and line ends.
bool IsText(const uint8_t* data, uint32_t length) {
    // A tab or line end passes, but any other byte below 0x20, a zero for one, makes the whole
    // file not text.
    return std::none_of(data, data + length, [](uint8_t byte) {
        return byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n';
    });
}

// The kind field is compared exactly as written.
int32_t KindOf(const std::string& field) {
    if (field == "t_system") {
        return CPTask::KindSystem;
    }
    if (field == "t_level") {
        return CPTask::KindLevel;
    }
    if (field == "t_interface") {
        return CPTask::KindInterface;
    }
    return CPTask::KindNone;
}

}  // namespace

CPScriptManager* GetScriptManager() { return g_ScriptManager; }

CPScriptManager::CPScriptManager() : scripts_(kTableBuckets), categories_(kTableBuckets) {
    g_ScriptManager = this;
}

CPScriptManager::~CPScriptManager() {
    // Each script gets its release_all run while the maps still hold it.
    for (auto& [name, script] : scripts_) {
        script->ReleaseAll();
    }
    // It is cleared before the maps so it never points into a freed entry.
    lastNamed_ = nullptr;
    scripts_.clear();
    categories_.clear();
    g_ScriptManager = nullptr;
}

bool CPScriptManager::LoadScriptList() {
    CPFileReader reader(kListPath);
    if (plat::Failed(reader.Load())) {
        LogReadFailure("Script list", kListPath);
        return false;
    }
    if (!IsText(reader.GetData(), reader.GetLength())) {
        LogMessage(GetLogStream(), 0, "Script list: cannot read %s: it is not text", kListPath);
        return false;
    }
    CPSectionReader lines(reader.GetData(), static_cast<int32_t>(reader.GetLength()));
    for (std::string line; lines.ReadLine(line);) {
        if (!LoadListLine(line)) {
            return false;
        }
    }
    return true;
}

// One line: the name, the kind, then any number of categories, separated by
// single spaces.
bool CPScriptManager::LoadListLine(const std::string& line) {
    CPTokenizer fields(line, " ", true);
    std::string name;
    std::string kind;
    fields.NextToken(name);
    fields.NextToken(kind);
    std::vector<std::string> categories;
    for (std::string category; fields.NextToken(category);) {
        // Category keys are stored lowercase, so a send must name a category in lowercase to find
        // it.
        categories.push_back(ToLowerText(TrimString(category)));
    }
    ToLowerText(TrimString(name));

    CPRefPtr<CPLuaScript> script(new CPLuaScript);
    // A kind field that is not recognised becomes KindNone.
    script->SetKind(KindOf(kind));
    if (plat::Failed(script->Load(name))) {
        return false;
    }
    AddScript(script, categories);
    return true;
}

void CPScriptManager::AddScript(const CPRefPtr<CPLuaScript>& script, const std::vector<std::string>& categories) {
    // A script replaced here under its name keeps its places in any categories it joined.
    scripts_[script->GetName()] = script;
    for (const std::string& category : categories) {
        categories_[category].push_back(script);
    }
}

CPRefPtr<CPLuaScript> CPScriptManager::FindScript(const std::string& name) const {
    const auto found = scripts_.find(name);
    return found == scripts_.end() ? CPRefPtr<CPLuaScript>() : found->second;
}

void CPScriptManager::SendCommandByName(std::string_view name, std::string_view command, std::string_view params) {
    // Only a name that differs from the last one costs a map lookup, so ten sends in a row to one
    // script search once. An unknown name leaves the last entry as it was.
    if (lastNamed_ == nullptr || lastNamed_->first != name) {
        const auto found = scripts_.find(name);
        if (found == scripts_.end()) {
            return;
        }
        lastNamed_ = &*found;
    }
    SendCommandByObject(lastNamed_->second, command, params);
}

void CPScriptManager::SendCommandByCategory(std::string_view category, std::string_view command,
                                            std::string_view params) {
    // The transparent hash and equality let the string_view search without building a std::string.
    const auto found = categories_.find(category);
    if (found == categories_.end()) {
        return;
    }
    // Scripts receive the command in the order they joined the category.
    for (const CPRefPtr<CPLuaScript>& script : found->second) {
        SendCommandByObject(script, command, params);
    }
}

void CPScriptManager::SendCommandByObject(const CPRefPtr<CPLuaScript>& script, std::string_view command,
                                          std::string_view params) {
    // A null script or one that is not running drops the command, and nothing keeps it for later.
    if (script && script->IsRunning()) {
        script->QueueCommand(command, params);
    }
}

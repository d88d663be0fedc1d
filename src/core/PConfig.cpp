#include "core/PConfig.h"

#include <optional>

#include "core/Budgets.h"
#include "core/DamagedFile.h"
#include "core/PDatorFloat.h"
#include "core/PDatorInt.h"
#include "core/PFileWriter.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/ReadDoor.h"
#include "core/Settings.h"
#include "core/SettingsLines.h"
#include "core/TextUtils.h"

namespace {

CPConfig* g_Config = nullptr;

// The values a setting can work with; a number outside them is refused
// like text that is not a number, so the setting keeps its value (at
// start-up its default) and that is what the file gets back.
struct ValueRange {
    const char* key;
    float lowest;
    float highest;
    // The lowest value itself is not usable either.
    bool lowestExcluded = false;

    bool Holds(double value) const { return (lowestExcluded ? value > lowest : value >= lowest) && value <= highest; }
};

// The menus are laid out for 640 x 480 at the least. The cursor moves by
// (1 + mouse) times the mouse's motion: at -1 and below it stands still or
// runs backwards. "plane" is the brightness, 0 taking the ground away.
constexpr ValueRange kRanges[] = {
    {"screenWidth", 640, 16384},  {"screenHeight", 480, 16384}, {"texlod", -1, 15},       {"channels", 1, 2},
    {"frequency", 8000, 96000},   {"cam_speed", 0, 1},          {"distance", 1, 100000}, {"quadlevels", 0, 8},
    {"aniso", 0, 1},              {"soundVolume", 0, 1},        {"musicVolume", 0, 1},   {"plane", 0, 1},
    {"mouse", -1, 9, true},       {"psystems", 0, 1000},
};

// Settings that take one of two values.
struct ValueChoice {
    const char* key;
    int32_t first;
    int32_t second;
};

// The switches take any whole number: "contrast", for one, asks for
// multisampling with every value but 0.
constexpr ValueChoice kChoices[] = {{"screenBPP", 16, 32}, {"bitrate", 8, 16}};

// The value is the one the setting would keep, so what is checked is what
// is kept.
bool IsUsable(const std::string& key, double value) {
    for (const ValueRange& range : kRanges) {
        if (key == range.key) {
            return range.Holds(value);
        }
    }
    for (const ValueChoice& choice : kChoices) {
        if (key == choice.key) {
            return value == choice.first || value == choice.second;
        }
    }
    return true;
}

// One line's parts: "+key", "-key", "key" or "key = value", the sign
// giving the value of a line without one.
struct SettingLine {
    std::string key;
    std::string value;
    int sign = 0;
};

SettingLine SplitLine(const std::string& line) {
    SettingLine setting;
    if (line.front() == '+' || line.front() == '-') {
        setting.sign = line.front() == '+' ? 1 : -1;
    }
    const std::string rest = setting.sign != 0 ? line.substr(1) : line;
    const size_t equals = rest.find('=');
    setting.key = rest;
    setting.value = (setting.sign + 1) / 2 != 0 ? "1" : "0";
    if (equals != std::string::npos) {
        setting.key = rest.substr(0, equals);
        setting.value = rest.substr(equals + 1);
    }
    TrimString(setting.key);
    TrimString(setting.value);
    return setting;
}

}  // namespace

CPConfig* GetConfig() { return g_Config; }

CPConfig::CPConfig() {
    g_Config = this;
    RegisterKeys();
}

CPConfig::~CPConfig() {
    ReleaseItems();
    for (Bucket& bucket : items_) {
        bucket.clear();
    }
    if (g_Config == this) {
        g_Config = nullptr;
    }
}

// The bucket order fixes the order of the saved lines: h = 5h + c over the
// key's bytes taken as signed, and a later key goes to its bucket's front.
size_t CPConfig::BucketOf(const std::string& key) {
    uint32_t hash = 0;
    for (const char c : key) {
        hash = 5 * hash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return hash % kBucketCount;
}

void CPConfig::Bind(const char* key, int32_t& variable) {
    holders_.emplace_back(new CPDatorInt(&variable));
    Register(key, holders_.back());
}

void CPConfig::Bind(const char* key, float& variable) {
    holders_.emplace_back(new CPDatorFloat(&variable));
    Register(key, holders_.back());
}

void CPConfig::RegisterKeys() {
    SettingValues& s = g_Settings;
    holders_.clear();
    Bind("screenWidth", s.screenWidth);
    Bind("screenHeight", s.screenHeight);
    Bind("screenBPP", s.screenBPP);
    Bind("fullScreen", s.fullScreen);
    Bind("weight_div", s.weight_div);
    Bind("static", s.staticMode);
    Bind("rolling", s.rolling);
    Bind("texlod", s.texlod);
    Bind("quadlevels", s.quadlevels);
    Bind("bboxes", s.bboxes);
    Bind("channels", s.channels);
    Bind("frequency", s.frequency);
    Bind("bitrate", s.bitrate);
    Bind("soundVolume", s.soundVolume);
    Bind("musicVolume", s.musicVolume);
    Bind("mouse", s.mouse);
    Bind("plane", s.plane);
    Bind("cam_speed", s.cam_speed);
    Bind("distance", s.distance);
    Bind("startmenu", s.startmenu);
    Bind("friction", s.friction);
    Bind("restitution", s.restitution);
    Bind("shadows", s.shadows);
    Bind("bloom", s.bloom);
    Bind("lensflare", s.lensflare);
    Bind("dust", s.dust);
    Bind("wheel", s.wheel);
    Bind("psystems", s.psystems);
    Bind("weather", s.weather);
    Bind("blur", s.blur);
    Bind("contrast", s.contrast);
    Bind("aniso", s.aniso);
}

void CPConfig::Register(const std::string& key, const CPRefPtr<CPDator>& item) {
    Bucket& bucket = items_[BucketOf(key)];
    for (Item& entry : bucket) {
        if (entry.first == key) {
            entry.second = item;
            return;
        }
    }
    bucket.emplace_front(key, item);
}

CPDator* CPConfig::Find(const std::string& key) const {
    for (const Item& entry : items_[BucketOf(key)]) {
        if (entry.first == key) {
            return entry.second.Get();
        }
    }
    return nullptr;
}

void CPConfig::Load(const std::string& path) {
    std::string hostPath;
    if (!ResolveGameReadPath(path, hostPath)) {
        return;
    }
    ReadDoor door(hostPath, path);
    std::string text;
    if (door.ReadWhole(kMostConfigFileBytes, text)) {
        damaged_.NoteRead(path, Read(text));
    } else if (!door.IsMissing()) {
        LogMessage(GetLogStream(), 0, "The settings are the game's own and %s is kept as it is",
                   ClipForLog(path).c_str());
        keptPath_ = path;
    }
}

std::string CPConfig::Read(std::string_view text) {
    SettingsLines lines(text, "config.cfg", kMostConfigLineChars);
    std::string line;
    while (lines.Next(line)) {
        if (line.empty()) {
            continue;
        }
        const SettingLine setting = SplitLine(line);
        if (!SetFromText(setting.key, setting.value, setting.sign)) {
            lines.Refuse();
        } else if (!Find(setting.key)->IsMultiValue()) {
            lines.Repeats(setting.key);
        }
    }
    return lines.Damage();
}

bool CPConfig::ParseLine(const std::string& line) {
    if (line.empty()) {
        return true;
    }
    const SettingLine setting = SplitLine(line);
    return SetFromText(setting.key, setting.value, setting.sign);
}

bool CPConfig::SetFromText(const std::string& key, const std::string& value, int sign) {
    CPDator* item = Find(key);
    if (item == nullptr) {
        LogMessage(GetLogStream(), 0, "config.cfg: unknown setting \"%s\"; skipped", ClipForLog(key).c_str());
        return false;
    }
    if (!item->IsMultiValue()) {
        const std::optional<double> kept = item->ValueOf(value);
        if (!kept || !IsUsable(key, *kept)) {
            LogMessage(GetLogStream(), 0, "Setting %s: \"%s\" is not a usable value; kept %s", key.c_str(),
                       ClipForLog(value).c_str(), item->ToText().c_str());
            return false;
        }
        item->Set(value);
        return true;
    }
    size_t start = 0;
    while (true) {
        const size_t cut = value.find(';', start);
        const std::string part = value.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        if (sign > 0) {
            item->Add(part);
        } else if (sign < 0) {
            item->Subtract(part);
        } else {
            item->Set(part);
        }
        if (cut == std::string::npos) {
            return true;
        }
        start = cut + 1;
    }
}

std::string CPConfig::ToText() const {
    std::string text;
    for (const Bucket& bucket : items_) {
        for (const Item& entry : bucket) {
            text += entry.first + " = " + entry.second->ToText() + "\r\n";
        }
    }
    return text;
}

// A file that was there but could not be read stays as the player left it;
// one read with damage is kept aside first.
void CPConfig::Save(const std::string& path) {
    if (path == keptPath_ || !damaged_.KeepAsideBeforeWriting(path)) {
        return;
    }
    CPFileWriter writer(path, false);
    const std::string text = ToText();
    writer.Write(text.data(), static_cast<int32_t>(text.size()));
    writer.Save();
}

void CPConfig::ReleaseItems() { holders_.clear(); }

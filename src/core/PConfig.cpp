#include "core/PConfig.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "core/Budgets.h"
#include "core/PDatorFloat.h"
#include "core/PDatorInt.h"
#include "core/PFileWriter.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/Settings.h"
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
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(hostPath, error);
    if (!error && size > kMostConfigFileBytes) {
        LogMessage(GetLogStream(), 0, "File %s is damaged: %ju bytes, larger than settings can be; it is not read",
                   ClipForLog(path).c_str(), size);
        return;
    }
    std::ifstream stream(hostPath, std::ios::binary);
    if (stream) {
        Read(stream);
    }
}

// Lines longer than the line buffer are skipped whole, never split.
void CPConfig::Read(std::istream& stream) {
    char buffer[kMostConfigLineChars + 1];
    for (int number = 1;; ++number) {
        stream.getline(buffer, sizeof(buffer));
        if (stream.bad() || (stream.fail() && stream.eof() && stream.gcount() == 0)) {
            return;
        }
        if (stream.fail()) {
            LogMessage(GetLogStream(), 0, "config.cfg line %d is longer than %zu characters; skipped", number,
                       kMostConfigLineChars);
            stream.clear();
            stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            continue;
        }
        ParseLine(buffer);
    }
}

void CPConfig::ParseLine(const std::string& line) {
    if (line.empty()) {
        return;
    }
    int sign = 0;
    if (line.front() == '+' || line.front() == '-') {
        sign = line.front() == '+' ? 1 : -1;
    }
    const std::string rest = sign != 0 ? line.substr(1) : line;
    const size_t equals = rest.find('=');
    std::string key = rest;
    std::string value = (sign + 1) / 2 != 0 ? "1" : "0";
    if (equals != std::string::npos) {
        key = rest.substr(0, equals);
        value = rest.substr(equals + 1);
    }
    SetFromText(TrimString(key), TrimString(value), sign);
}

void CPConfig::SetFromText(const std::string& key, const std::string& value, int sign) {
    CPDator* item = Find(key);
    if (item == nullptr) {
        LogMessage(GetLogStream(), 0, "config.cfg: unknown setting \"%s\"; skipped", ClipForLog(key).c_str());
        return;
    }
    if (!item->IsMultiValue()) {
        const std::optional<double> kept = item->ValueOf(value);
        if (!kept || !IsUsable(key, *kept)) {
            LogMessage(GetLogStream(), 0, "Setting %s: \"%s\" is not a usable value; kept %s", key.c_str(),
                       ClipForLog(value).c_str(), item->ToText().c_str());
            return;
        }
        item->Set(value);
        return;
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
            return;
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

void CPConfig::Save(const std::string& path) const {
    CPFileWriter writer(path, false);
    const std::string text = ToText();
    writer.Write(text.data(), static_cast<int32_t>(text.size()));
    writer.Save();
}

void CPConfig::ReleaseItems() { holders_.clear(); }

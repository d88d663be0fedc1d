#include "core/PConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// The whole of a plain file of settings size; false with the reason in why
// for anything else there (a pipe, a device, a folder, a file too large),
// and false with why empty when nothing is there. Opened without waiting,
// so a pipe with no writer stops nothing.
bool ReadPlainFile(const std::string& hostPath, std::string& text, std::string& why) {
    const int file = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        if (errno != ENOENT) {
            why = std::string("it cannot be opened (") + std::strerror(errno) + ")";
        }
        return false;
    }
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "it is not a plain file";
    } else if (static_cast<uint64_t>(info.st_size) > kMostConfigFileBytes) {
        why = "it is damaged: " + std::to_string(info.st_size) + " bytes, larger than settings can be (" +
              std::to_string(kMostConfigFileBytes) + ")";
    } else {
        text.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t read = ::read(file, text.data() + got, text.size() - got);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read < 0) {
                why = std::string("it cannot be read (") + std::strerror(errno) + ")";
            }
            if (read <= 0) {
                break;
            }
            got += static_cast<size_t>(read);
        }
        text.resize(got);
    }
    ::close(file);
    return why.empty();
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
    std::string text;
    std::string why;
    if (ReadPlainFile(hostPath, text, why)) {
        Read(text);
    } else if (!why.empty()) {
        LogMessage(GetLogStream(), 0, "Cannot read %s: %s; the settings are the game's own and the file is kept",
                   ClipForLog(path).c_str(), why.c_str());
        keptPath_ = path;
    }
}

// Lines end at LF, CR LF or a lone CR; a UTF-8 byte order mark before the
// first line is no part of it. Lines longer than the line buffer are
// skipped whole, never split.
void CPConfig::Read(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    for (int number = 1; !text.empty(); ++number) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = text.substr(0, end);
        if (line.size() > kMostConfigLineChars) {
            LogMessage(GetLogStream(), 0, "config.cfg line %d is longer than %zu characters; skipped", number,
                       kMostConfigLineChars);
        } else {
            ParseLine(std::string(line));
        }
        const bool crLf = text.substr(end).starts_with("\r\n");
        text.remove_prefix(std::min(text.size(), end + (crLf ? 2 : 1)));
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

// A file that was there but could not be read stays as the player left it.
void CPConfig::Save(const std::string& path) const {
    if (path == keptPath_) {
        return;
    }
    CPFileWriter writer(path, false);
    const std::string text = ToText();
    writer.Write(text.data(), static_cast<int32_t>(text.size()));
    writer.Save();
}

void CPConfig::ReleaseItems() { holders_.clear(); }

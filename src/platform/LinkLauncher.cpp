/*
 * Opens the web address stored in a shortcut file of the game folder. Open has ResolveInsideRoot
 * refuse bad path text through RefusalOf, canonicalize both the root and the resolved file, and
 * require the file to lie under the root. It then requires a .url extension, takes the URL value
 * from the [InternetShortcut] section, checks it with IsWebAddress and hands it to the spawner.
 * Each refusal logs one line and gives false.
 */
#include "platform/LinkLauncher.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/ReadDoor.h"

namespace plat::win {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Trim(std::string_view text) {
    // Only spaces, tabs and carriage returns are stripped, so a CRLF line from getline loses its
    // trailing CR; an all-blank line gives an empty string.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// Why a path from a script is refused before it touches the disk, or null.
const char* RefusalOf(const std::string& path) {
    if (HasControlCharacter(path)) return "control character in path";
    if (!IsGamePath(path)) return "path outside the game folder";
    return nullptr;
}

// The URL value of the [InternetShortcut] section, or empty.
std::string ReadShortcutAddress(const fs::path& file, const std::string& name) {
    const ReadDoor door(file.string(), name);
    // At most kMostShortcutFileBytes are read, so the rest of a longer file is never seen; the
    // resize keeps only the bytes ReadAt reports.
    std::string content(static_cast<size_t>(std::min<uint64_t>(door.Size(), kMostShortcutFileBytes)), '\0');
    content.resize(door.ReadAt(0, content.data(), content.size()));

    std::istringstream lines(content);
    std::string line;
    bool inShortcut = false;
    while (std::getline(lines, line)) {
        const std::string trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            inShortcut = Lower(trimmed) == "[internetshortcut]";
            continue;
        }
        const size_t equals = trimmed.find('=');
        // The key is trimmed and compared ignoring case, the first matching line wins, and the
        // value is everything after the first equals sign: URL = a=b gives a=b.
        if (inShortcut && equals != std::string::npos && Lower(Trim(trimmed.substr(0, equals))) == "url") {
            return Trim(std::string_view(trimmed).substr(equals + 1));
        }
    }
    return {};
}

}  // namespace

LinkLauncher::LinkLauncher(fs::path gameRoot, ProcessSpawner& spawner)
    : root_(std::move(gameRoot)), spawner_(spawner) {}

bool LinkLauncher::IsWebAddress(const std::string& address) {
    const std::string lower = Lower(address);
    const size_t schemeLength = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
    const bool printable = std::all_of(address.begin(), address.end(),
                                       [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    return schemeLength != 0 && address.size() > schemeLength && printable;
}

bool LinkLauncher::Open(const std::string& path) const {
    std::optional<fs::path> file = ResolveInsideRoot(path);
    if (!file) {
        return false;
    }
    // The extension comes from the canonical path, which has symlinks resolved, so the target's
    // name must end in .url, in any case.
    if (Lower(file->extension().string()) != ".url") {
        LogMessage(GetLogStream(), 0, "Link refused, not an internet shortcut: %s", path.c_str());
        return false;
    }
    const std::string address = ReadShortcutAddress(*file, path);
    if (!IsWebAddress(address)) {
        LogMessage(GetLogStream(), 0, "Link refused, not an http or https address: %s", path.c_str());
        return false;
    }
    return spawner_.Spawn({"xdg-open", address});
}

std::optional<fs::path> LinkLauncher::ResolveInsideRoot(const std::string& path) const {
    if (const char* refusal = RefusalOf(path)) {
        LogMessage(GetLogStream(), 0, "Link refused, %s: %s", refusal, path.c_str());
        return std::nullopt;
    }
    std::error_code error;
    const fs::path root = fs::canonical(root_, error);
    const fs::path file = error ? fs::path() : fs::canonical(ResolveReadPath(root.string() + "/" + path), error);
    if (error || !fs::is_regular_file(file, error)) {
        LogMessage(GetLogStream(), 0, "Link refused, no such file: %s", path.c_str());
        return std::nullopt;
    }
    // Compares path elements, not text: with root /g, /g/a.url passes, while /gx/a.url fails on gx
    // against g even though the text /g is a prefix of it.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end()) {
        LogMessage(GetLogStream(), 0, "Link refused, file outside the game folder: %s", path.c_str());
        return std::nullopt;
    }
    return file;
}

}  // namespace plat::win

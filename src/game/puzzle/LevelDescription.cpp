/*
 * Converts between a level file's records and a text description: a letter map of tiles plus
 * start, object and path lines. ParseLevelDescription reads text into a LevelDescription through
 * DescriptionParser. BuildLevelFile turns a description into records, placing each map letter at
 * the origin minus two units per column and per line. DescribeLevelFile goes the other way: tiles
 * that fit the grid go on the map with letters from LetterPicker, and the other records become
 * object lines. PrintLevelDescription writes text the parser reads back, with names a bare word
 * cannot hold written in quotes and escapes.
 */
#include "game/puzzle/LevelDescription.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/TextUtils.h"

namespace {

// World units between neighbouring cell centres. With an origin x of 4, column 1 lies at x 2.
constexpr float kCell = 2.0f;
// The start record is built at this height; tiles and objects are built at 0.
constexpr float kStartHeight = 1.0f;
constexpr char kNoTile = '.';
// Letters a printed description hands out after the tile's own initial;
// without 'e', 'n' and 'd', so no row of a printed map reads as its end.
constexpr const char* kSpareLetters =
    "ABCDEGHIJKLMNOQRTUVXYZabcfghijklmopqrstuvwxyz0123456789"
    "!$%&*+-/:;<=>?@^_~";

// A quoted name's escapes: the letter after the backslash, and the
// character it stands for at the same place; "\x" and two hex digits stand
// for any byte.
constexpr std::string_view kEscapeLetters = "\"\\tnr";
// Lines up index for index with kEscapeLetters: 'n' at index 3 stands for the newline at index 3.
// Unescape and NameWord both depend on this pairing.
constexpr std::string_view kEscapedCharacters = "\"\\\t\n\r";

// Both '.' and a blank are empty cells, so map rows may be indented or ragged.
bool IsEmptyLetter(char letter) { return letter == kNoTile || letter == ' '; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing '\r' is dropped, so text with either line ending parses alike.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The first word of a line and the rest, trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& text) {
    std::string line = text;
    TrimString(line);
    const size_t end = line.find_first_of(" \t");
    if (end == std::string::npos) {
        return {line, std::string()};
    }
    // rest starts at the blank, which TrimString then strips, so any run of blanks between words
    // splits the same way.
    std::string rest = line.substr(end);
    return {line.substr(0, end), TrimString(rest)};
}

// The next word as a whole number of its type; the rest stays in rest.
template <typename Number>
bool ReadWord(std::string& rest, Number& value) {
    auto [word, tail] = SplitWord(rest);
    rest = tail;
    const char* const end = word.data() + word.size();
    const auto [stop, status] = std::from_chars(word.data(), end, value);
    // from_chars must consume the whole word, so "12x" and an empty word both fail. The isfinite
    // test turns away "inf" and "nan" for floats and always passes for integers.
    return status == std::errc() && stop == end && std::isfinite(static_cast<double>(value));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The character a quoted name's escape at text[at] (after the backslash)
// stands for, and how many characters the escape takes; 0 for none known.
size_t Unescape(const std::string& text, size_t at, char& c) {
    if (at >= text.size()) {
        return 0;
    }
    if (const size_t known = kEscapeLetters.find(text[at]); known != std::string_view::npos) {
        c = kEscapedCharacters[known];
        return 1;
    }
    // A \x escape needs two more characters after the x, and both must be hex digits; "x4g" counts
    // as unknown.
    if (text[at] != 'x' || at + 2 >= text.size() || HexDigit(text[at + 1]) < 0 || HexDigit(text[at + 2]) < 0) {
        return 0;
    }
    // For "x41" this gives 4 * 16 + 1 = 65, and the escape takes three characters.
    c = static_cast<char>(HexDigit(text[at + 1]) * 16 + HexDigit(text[at + 2]));
    return 3;
}

// A name in double quotes at the start of rest, as the printer writes the
// names a bare word cannot hold; the rest after it stays in rest. False for
// an unclosed quote, an unknown escape, or no blank after the quote.
bool ReadQuotedName(std::string& rest, std::string& name) {
    name.clear();
    // Starts at 1 to step over the opening quote, which both callers have checked with IsQuoted.
    for (size_t at = 1; at < rest.size(); ++at) {
        if (rest[at] == '"') {
            std::string tail = rest.substr(at + 1);
            // The closing quote must end the line or be followed by a blank, so "a"b is rejected
            // rather than read as a followed by b.
            if (!tail.empty() && !IsBlankChar(tail[0])) {
                return false;
            }
            rest = TrimString(tail);
            return true;
        }
        char c = rest[at];
        if (c == '\\') {
            const size_t taken = Unescape(rest, at + 1, c);
            if (taken == 0) {
                return false;
            }
            // at moves onto the escape's last character and the loop's own step moves past it.
            // After \x41, reading resumes just after the 1.
            at += taken;
        }
        name += c;
    }
    // Reached only when the text ends before a closing quote.
    return false;
}

constexpr const char* kQuotedNameRule =
    "a name in quotes needs its closing quote and a blank after it, and knows only the escapes "
    "\\\" \\\\ \\t \\n \\r and \\x with two hex digits";

bool IsQuoted(const std::string& text) { return !text.empty() && text[0] == '"'; }

// Reads a description line by line; the first problem stops it.
class DescriptionParser {
public:
    explicit DescriptionParser(LevelDescription& description) : d_(description) {}

    bool Parse(const std::string& text, std::string& error) {
        // The description is reset and seeded with the default letters. A tile line can then
        // override a default, and a parser reused on new text starts clean.
        d_ = LevelDescription{};
        d_.Letters = DefaultTileLetters();
        const std::vector<std::string> lines = Lines(text);
        for (line_ = 1; line_ <= lines.size(); ++line_) {
            if (!ParseLine(lines[line_ - 1])) {
                error = error_;
                return false;
            }
        }
        if (inMap_) {
            error = "the map has no \"end\" line";
            return false;
        }
        if (!Finish()) {
            error = error_;
            return false;
        }
        return true;
    }

private:
    bool Problem(const std::string& what) {
        error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }

    bool ParseLine(const std::string& line) {
        if (inMap_) {
            return MapLine(line);
        }
        auto [word, rest] = SplitWord(line);
        // Blank lines and lines whose first word starts with '#' are skipped outside the map only.
        // Inside the map every line except "end" is a row.
        if (word.empty() || word[0] == '#') {
            return true;
        }
        if (word == "tile") {
            return TileLine(rest);
        }
        if (word == "origin") {
            return OriginLine(rest);
        }
        if (word == "map") {
            return MapStart();
        }
        if (word == "start") {
            return StartLine(rest);
        }
        if (word == "object") {
            return ObjectLine(rest);
        }
        if (word == "path") {
            return PathLine(rest);
        }
        return Problem("\"" + word + "\" is not a word of a level description");
    }

    bool MapLine(const std::string& line) {
        std::string trimmed = line;
        if (TrimString(trimmed) == "end") {
            inMap_ = false;
            return true;
        }
        // Each row's file line is kept so Finish can point its error at the row holding an unknown
        // letter.
        mapLines_.push_back(line_);
        // Trailing blanks are cut but leading ones stay as empty cells. An all-blank row becomes
        // empty, because npos + 1 wraps to 0.
        d_.Map.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        return true;
    }

    bool MapStart() {
        if (mapSeen_) {
            return Problem("a second map");
        }
        // Only one map is allowed, so a second "map" line is an error even after the first map's
        // end.
        mapSeen_ = inMap_ = true;
        return true;
    }

    // A tile text must come back unchanged from the record it names.
    bool TileLine(const std::string& rest) {
        auto [letter, text] = SplitWord(rest);
        if (letter.size() != 1 || IsEmptyLetter(letter[0]) || letter[0] == '#') {
            return Problem("a tile letter is one character other than '.', ' ' and '#'");
        }
        if (text.empty()) {
            return Problem("tile '" + letter + "' has no tile text");
        }
        // The text must classify as a tile and be its own tile text, so the record BuildLevelFile
        // makes from it reads back as exactly this text.
        if (ClassifyLevelRecord(text) != LevelRecordKind::Tile || TileTextOfRecord(text) != text) {
            return Problem("\"" + text + "\" cannot be stored as a tile: plain tiles take no parameters or digits");
        }
        // A later tile line for the same letter replaces the earlier one.
        d_.Letters[letter[0]] = text;
        return true;
    }

    bool OriginLine(std::string rest) {
        if (!ReadWord(rest, d_.OriginX) || !ReadWord(rest, d_.OriginY) || !rest.empty()) {
            return Problem("origin takes two whole numbers, x and y");
        }
        // Odd origins are refused; origin 3 would put cells at 3, 1 and -1, which OnEvenCell would
        // not accept on reading back.
        if (d_.OriginX % 2 != 0 || d_.OriginY % 2 != 0) {
            return Problem("the origin lies on a cell's centre: even numbers");
        }
        originGiven_ = true;
        return true;
    }

    bool StartLine(std::string rest) {
        if (!ReadWord(rest, d_.StartLine) || !ReadWord(rest, d_.StartColumn) || !rest.empty() ||
            d_.StartLine < 1 || d_.StartColumn < 1) {
            return Problem("start takes a map line and a letter, counted from 1");
        }
        return true;
    }

    // A name without quotes is the rest of the line, blanks and all.
    bool ObjectLine(std::string rest) {
        LevelDescription::Object object;
        if (!ReadWord(rest, object.X) || !ReadWord(rest, object.Y)) {
            return Problem("object takes world x and y, then the record's name");
        }
        if (!IsQuoted(rest)) {
            object.Name = rest;
        } else if (!ReadQuotedName(rest, object.Name) || !rest.empty()) {
            return Problem(kQuotedNameRule);
        }
        d_.Objects.push_back(object);
        return true;
    }

    // Only a name in quotes may be empty.
    bool PathLine(std::string rest) {
        LevelDescription::Path path;
        const bool quoted = IsQuoted(rest);
        if (!quoted) {
            // Unquoted, the name is the first word and the corners follow it.
            std::tie(path.Name, rest) = SplitWord(rest);
        } else if (!ReadQuotedName(rest, path.Name)) {
            return Problem(kQuotedNameRule);
        }
        while (!rest.empty()) {
            std::pair<float, float> point;
            // Corners come as x y pairs until the line ends, so a lone trailing number fails the
            // second read.
            if (!ReadWord(rest, point.first) || !ReadWord(rest, point.second)) {
                return Problem("path takes its name, then world x and y of each corner");
            }
            path.Points.push_back(point);
        }
        // PathRecord joins the corners in a closed loop, so at least two are needed.
        if ((path.Name.empty() && !quoted) || path.Points.size() < 2) {
            return Problem("a path has a name and at least two corners");
        }
        d_.Paths.push_back(path);
        return true;
    }

    bool Finish() {
        // Letters are checked only here, because tile lines may come after the map.
        for (size_t i = 0; i < d_.Map.size(); ++i) {
            for (const char letter : d_.Map[i]) {
                if (!IsEmptyLetter(letter) && d_.Letters.count(letter) == 0) {
                    line_ = mapLines_[i];
                    return Problem(std::string("the letter '") + letter + "' has no tile");
                }
            }
        }
        size_t width = 0;
        for (const std::string& row : d_.Map) {
            width = std::max(width, row.size());
        }
        // A start is checked only when given. Its column is tested against the longest row, so it
        // may still lie past the end of a shorter row.
        if (d_.StartLine > 0 &&
            (static_cast<size_t>(d_.StartLine) > d_.Map.size() || static_cast<size_t>(d_.StartColumn) > width)) {
            error_ = "the start lies outside the map";
            return false;
        }
        if (!originGiven_) {
            // For a map 5 wide and 3 tall this gives origin (4, 2), so x runs 4, 2, 0, -2, -4 and
            // y runs 2, 0, -2, centring the board on 0.
            d_.OriginX = 2 * ((static_cast<int32_t>(width) - 1) / 2);
            d_.OriginY = 2 * ((static_cast<int32_t>(d_.Map.size()) - 1) / 2);
        }
        return true;
    }

    LevelDescription& d_;
    std::string error_;
    size_t line_ = 0;
    std::vector<size_t> mapLines_;
    bool inMap_ = false;
    bool mapSeen_ = false;
    bool originGiven_ = false;
};

// World x and y of a map letter.
float MapX(const LevelDescription& d, size_t column) {
    // Columns run toward lower x and lines toward lower y; with origin x 4, column 2 lies at x 0.
    return static_cast<float>(d.OriginX) - kCell * static_cast<float>(column);
}
float MapY(const LevelDescription& d, size_t line) {
    return static_cast<float>(d.OriginY) - kCell * static_cast<float>(line);
}

LevelObjectRecord Record(const std::string& name, float x, float y, float z) {
    LevelObjectRecord record;
    record.Name = name;
    // File axes run opposite to the world's in x and y; 0 - 0 stays +0.
    record.Position = {x == 0.0f ? 0.0f : -x, y == 0.0f ? 0.0f : -y, z};
    return record;
}

// Straight segments, each with its control points at its thirds.
SplineRecord PathRecord(const LevelDescription::Path& path) {
    SplineRecord record;
    record.name = path.Name;
    for (size_t i = 0; i < path.Points.size(); ++i) {
        const auto& [x0, y0] = path.Points[i];
        // The last corner joins back to the first, so every path is closed and n corners give n
        // segments.
        const auto& [x1, y1] = path.Points[(i + 1) % path.Points.size()];
        const plat::gfxx::D3DXVECTOR3 start(x0, y0, 0.0f);
        const plat::gfxx::D3DXVECTOR3 end(x1, y1, 0.0f);
        // Control points at one third and two thirds keep each cubic segment a straight line.
        const plat::gfxx::D3DXVECTOR3 third = (end - start) / 3.0f;
        record.segments.push_back({start, start + third, end - third, end});
    }
    return record;
}

float WorldX(const LevelObjectRecord& record) { return WorldPositionOf(record).x; }
float WorldY(const LevelObjectRecord& record) { return WorldPositionOf(record).y; }

bool OnEvenCell(float x, float y) {
    // The fmod tests are exact, so only multiples of 2 within 64 of zero count; a tile at 3 or 2.5
    // stays an object.
    return std::fmod(x, kCell) == 0.0f && std::fmod(y, kCell) == 0.0f && std::fabs(x) <= 64.0f && std::fabs(y) <= 64.0f;
}

// Hands out one letter per tile text: the known ones first, then the text's
// initial, then any spare letter; null when none is left.
class LetterPicker {
public:
    explicit LetterPicker(std::map<char, std::string>& letters) : letters_(letters) {
        // byText_ is seeded with the defaults, so the four known texts keep their letters P, F, S
        // and W.
        for (const auto& [letter, text] : DefaultTileLetters()) {
            byText_[text] = letter;
        }
    }

    char LetterFor(const std::string& text) {
        if (const auto known = byText_.find(text); known != byText_.end()) {
            // A known text still has its letter entered in letters_, because BuildLevelFile finds
            // map letters only there.
            letters_[known->second] = text;
            return known->second;
        }
        std::string candidates;
        // The text's initial is tried first, upper-cased, so "gate" takes G when G is free.
        if (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0]))) {
            candidates += static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        }
        candidates += kSpareLetters;
        for (const char letter : candidates) {
            // A letter is taken if letters_ holds it or byText_ has reserved it, so P, F, S and W
            // stay reserved before their texts appear.
            if (IsTaken(letter)) {
                continue;
            }
            byText_[text] = letter;
            letters_[letter] = text;
            return letter;
        }
        // A returned 0 tells DescribeLevelFile that this tile cannot go on the map.
        return 0;
    }

private:
    bool IsTaken(char letter) const {
        if (letters_.count(letter) != 0) {
            return true;
        }
        return std::any_of(byText_.begin(), byText_.end(), [&](const auto& entry) { return entry.second == letter; });
    }

    std::map<char, std::string>& letters_;
    std::map<std::string, char> byText_;
};

// The shortest text that reads back as the same number.
std::string Number(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// Printable ASCII without blanks, not starting with a quote: a name that
// reads back from a bare word.
bool IsBareName(const std::string& name) {
    // Blanks, control bytes, DEL and non-ASCII bytes all fail, as does a leading quote, which the
    // parser would read as a quoted name.
    return !name.empty() && !IsQuoted(name) &&
           std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// A name as one word of a description line: bare when it can be, else in
// quotes with escapes for the quote, the backslash and every byte that is
// not printable ASCII, so that whatever a level file holds reads back.
std::string NameWord(const std::string& name) {
    if (IsBareName(name)) {
        return name;
    }
    std::string word = "\"";
    for (const char c : name) {
        if (const size_t escaped = kEscapedCharacters.find(c); escaped != std::string_view::npos) {
            // A tab becomes \t here, and a byte such as 0xE9 becomes \xe9 in the branch below.
            word += std::string("\\") + kEscapeLetters[escaped];
        } else if (c >= ' ' && c < 0x7F) {
            word += c;
        } else {
            char hex[8];
            // The cast to unsigned char makes bytes above 0x7F print as two hex digits rather than
            // as a sign-extended value.
            std::snprintf(hex, sizeof(hex), "\\x%02x", static_cast<unsigned char>(c));
            word += hex;
        }
    }
    return word + "\"";
}

struct MapTile {
    size_t record;
    float x;
    float y;
    std::string text;
};

// Tiles that fit a map: on even cells, one to a cell, and with a text that
// reads back unchanged.
std::vector<MapTile> MapTiles(const LevelFileData& data, std::vector<bool>& placed) {
    std::vector<MapTile> tiles;
    // The first record at a given x and y wins; later records at the same spot stay objects.
    std::set<std::pair<float, float>> taken;
    placed.assign(data.Objects.size(), false);
    for (size_t i = 0; i < data.Objects.size(); ++i) {
        const LevelObjectRecord& record = data.Objects[i];
        const std::string text = TileTextOfRecord(record.Name);
        const float x = WorldX(record);
        const float y = WorldY(record);
        // A tile whose text is not a bare name cannot appear in a tile line, so it stays an object
        // under its full record name.
        if (ClassifyLevelRecord(record.Name) != LevelRecordKind::Tile || !IsBareName(text) || !OnEvenCell(x, y) ||
            !taken.insert({x, y}).second) {
            continue;
        }
        tiles.push_back({i, x, y, text});
        placed[i] = true;
    }
    return tiles;
}

// A single start on a map letter becomes the description's start; with
// more than one the order of the records decides, so they stay records.
void PlaceStart(const LevelFileData& data, LevelDescription& d, std::vector<bool>& placed) {
    const auto isPlayer = [](const LevelObjectRecord& r) {
        return ClassifyLevelRecord(r.Name) == LevelRecordKind::Player;
    };
    if (std::count_if(data.Objects.begin(), data.Objects.end(), isPlayer) != 1) {
        return;
    }
    const size_t i = static_cast<size_t>(std::find_if(data.Objects.begin(), data.Objects.end(), isPlayer) -
                                         data.Objects.begin());
    const float x = WorldX(data.Objects[i]);
    const float y = WorldY(data.Objects[i]);
    // Only a record named exactly "player" is placed, because that is the name BuildLevelFile
    // writes. The map must already be laid out, since the start is measured against it.
    if (data.Objects[i].Name != "player" || d.Map.empty() || !OnEvenCell(x, y)) {
        return;
    }
    const float column = (static_cast<float>(d.OriginX) - x) / kCell;
    const float line = (static_cast<float>(d.OriginY) - y) / kCell;
    // The start must fall within the map's lines and within the first row's width; every row built
    // here has that same width.
    if (column < 0.0f || line < 0.0f || line >= static_cast<float>(d.Map.size()) ||
        column >= static_cast<float>(d.Map[0].size())) {
        return;
    }
    d.StartLine = static_cast<int32_t>(line) + 1;
    d.StartColumn = static_cast<int32_t>(column) + 1;
    placed[i] = true;
}

}  // namespace

const std::map<char, std::string>& DefaultTileLetters() {
    static const std::map<char, std::string> letters = {
        {'P', "plate"}, {'F', "finish"}, {'S', "strong"}, {'W', "weak"}};
    return letters;
}

bool ParseLevelDescription(const std::string& text, LevelDescription& description, std::string& error) {
    return DescriptionParser(description).Parse(text, error);
}

std::string PrintLevelDescription(const LevelDescription& d) {
    std::string text;
    const auto& defaults = DefaultTileLetters();
    // A tile line is printed only for a letter with no default, or one whose text differs from its
    // default.
    for (const auto& [letter, tileText] : d.Letters) {
        const auto known = defaults.find(letter);
        if (known == defaults.end() || known->second != tileText) {
            text += std::string("tile ") + letter + " " + tileText + "\n";
        }
    }
    // The origin is always printed, so reading the text back never recomputes it from the map's
    // size.
    text += "origin " + std::to_string(d.OriginX) + " " + std::to_string(d.OriginY) + "\nmap\n";
    for (const std::string& row : d.Map) {
        text += row + "\n";
    }
    text += "end\n";
    // StartLine 0 means the description has no start, so no start line is written.
    if (d.StartLine > 0) {
        text += "start " + std::to_string(d.StartLine) + " " + std::to_string(d.StartColumn) + "\n";
    }
    for (const LevelDescription::Object& object : d.Objects) {
        text += "object " + Number(object.X) + " " + Number(object.Y) + " " + NameWord(object.Name) + "\n";
    }
    for (const LevelDescription::Path& path : d.Paths) {
        text += "path " + NameWord(path.Name);
        for (const auto& [x, y] : path.Points) {
            text += " " + Number(x) + " " + Number(y);
        }
        text += "\n";
    }
    return text;
}

LevelFileData BuildLevelFile(const LevelDescription& d) {
    LevelFileData data;
    // The start record goes first, ahead of the tiles.
    if (d.StartLine > 0) {
        const size_t line = static_cast<size_t>(d.StartLine - 1);
        const size_t column = static_cast<size_t>(d.StartColumn - 1);
        data.Objects.push_back(Record("player", MapX(d, column), MapY(d, line), kStartHeight));
    }
    for (size_t line = 0; line < d.Map.size(); ++line) {
        for (size_t column = 0; column < d.Map[line].size(); ++column) {
            // Characters with no letter entry, including '.' and blanks, add no record.
            const auto letter = d.Letters.find(d.Map[line][column]);
            if (letter != d.Letters.end()) {
                data.Objects.push_back(Record(letter->second, MapX(d, column), MapY(d, line), 0.0f));
            }
        }
    }
    for (const LevelDescription::Object& object : d.Objects) {
        data.Objects.push_back(Record(object.Name, object.X, object.Y, 0.0f));
    }
    for (const LevelDescription::Path& path : d.Paths) {
        data.Paths.push_back(PathRecord(path));
    }
    return data;
}

LevelDescription DescribeLevelFile(const LevelFileData& data) {
    LevelDescription d;
    std::vector<bool> placed;
    std::vector<MapTile> tiles = MapTiles(data, placed);
    LetterPicker picker(d.Letters);
    std::vector<char> letters;
    for (MapTile& tile : tiles) {
        letters.push_back(picker.LetterFor(tile.text));
    }
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (size_t i = 0; i < tiles.size(); ++i) {
        // The first tile seeds each bound; with no tiles every bound stays 0 and the origin is (0,
        // 0).
        minX = i == 0 ? tiles[i].x : std::min(minX, tiles[i].x);
        maxX = i == 0 ? tiles[i].x : std::max(maxX, tiles[i].x);
        minY = i == 0 ? tiles[i].y : std::min(minY, tiles[i].y);
        maxY = i == 0 ? tiles[i].y : std::max(maxY, tiles[i].y);
    }
    // The map's top left cell sits at the highest x and y, because MapX and MapY step down from
    // the origin.
    d.OriginX = static_cast<int32_t>(maxX);
    d.OriginY = static_cast<int32_t>(maxY);
    if (!tiles.empty()) {
        // Cell counts come from the span: tiles at x 4 and -2 give (4 - -2) / 2 + 1 = 4 columns.
        const auto columns = static_cast<size_t>((maxX - minX) / kCell) + 1;
        d.Map.assign(static_cast<size_t>((maxY - minY) / kCell) + 1, std::string(columns, kNoTile));
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        // A tile that got no letter goes back to being an object.
        if (letters[i] == 0) {
            placed[tiles[i].record] = false;
            continue;
        }
        // With maxX 4, a tile at x -2 lands in column (4 - -2) / 2 = 3, the inverse of MapX.
        d.Map[static_cast<size_t>((maxY - tiles[i].y) / kCell)][static_cast<size_t>((maxX - tiles[i].x) / kCell)] =
            letters[i];
    }
    // Runs only after the map is laid out, because PlaceStart measures its position against the
    // map.
    PlaceStart(data, d, placed);
    for (const SplineRecord& record : data.Paths) {
        LevelDescription::Path path{record.name, {}};
        for (const SplineSegment& segment : record.segments) {
            // Each segment's start is taken as a corner, and its control points and end are
            // dropped; paths with fewer than two corners are left out of the description.
            path.Points.emplace_back(segment.p0.x, segment.p0.y);
        }
        if (path.Points.size() >= 2) {
            d.Paths.push_back(path);
        }
    }
    // Every record not placed on the map or as the start becomes an object line, in record order,
    // with its world x and y.
    for (size_t i = 0; i < data.Objects.size(); ++i) {
        const LevelObjectRecord& record = data.Objects[i];
        if (!placed[i]) {
            d.Objects.push_back({record.Name, WorldX(record), WorldY(record)});
        }
    }
    return d;
}

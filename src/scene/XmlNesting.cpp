#include "scene/XmlNesting.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <limits>
#include <string_view>

namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The parser's character classes: every byte from 127 up is a letter.
bool IsNameStart(unsigned char c) { return c >= 127 || std::isalpha(c) != 0 || c == '_'; }
bool IsNameChar(unsigned char c) {
    return c >= 127 || std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}
bool IsSpace(unsigned char c) { return std::isspace(c) != 0; }

// Follows the text node by node as the parser reads it, keeping the depth
// of open elements. Reads of the plain part give 0 past its end, where no
// node of the parser's reads whole.
class NestingScan {
public:
    explicit NestingScan(std::string_view text)
        : text_(text.substr(0, text.find('\0'))),
          begin_(text_.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0),
          plainEnd_(PlainEnd()) {}

    int32_t Run() {
        size_t at = begin_;
        while (true) {
            const size_t open = Find("<", at);
            if (open == kNone) {
                return plainEnd_ == text_.size() ? deepest_ : Stop(at);
            }
            const size_t next = SkipNode(open);
            if (next == kNone) {
                return Stop(open);
            }
            at = next;
        }
    }

private:
    // The first byte whose reading depends on the encoding.
    size_t PlainEnd() const {
        for (size_t i = begin_; i < text_.size(); ++i) {
            const auto c = static_cast<unsigned char>(text_[i]);
            if (c >= 0x80 || (c == '&' && i + 1 < text_.size() && text_[i + 1] == '#')) {
                return i;
            }
        }
        return text_.size();
    }

    unsigned char At(size_t i) const { return i < plainEnd_ ? static_cast<unsigned char>(text_[i]) : 0; }

    bool Starts(size_t at, std::string_view word, bool anyCase) const {
        for (size_t k = 0; k < word.size(); ++k) {
            const unsigned char c = At(at + k);
            const auto w = static_cast<unsigned char>(word[k]);
            if (anyCase ? std::tolower(c) != std::tolower(w) : c != w) {
                return false;
            }
        }
        return true;
    }

    // Where what starts, when it lies whole in the plain part.
    size_t Find(std::string_view what, size_t from) const {
        const size_t found = text_.find(what, from);
        return found == kNone || found + what.size() > plainEnd_ ? kNone : found;
    }
    static size_t After(size_t found, size_t length) { return found == kNone ? kNone : found + length; }

    size_t SkipSpace(size_t at) const {
        while (At(at) != 0 && IsSpace(At(at))) {
            ++at;
        }
        return at;
    }
    size_t SkipName(size_t at) const {
        while (At(at) != 0 && IsNameChar(At(at))) {
            ++at;
        }
        return at;
    }

    // The node at a "<"; the depth follows its start or end tag.
    size_t SkipNode(size_t at) {
        if (Starts(at, "</", false)) {
            const size_t close = Find(">", at + 2);
            if (close != kNone) {
                depth_ = std::max(depth_ - 1, 0);
            }
            return After(close, 1);
        }
        if (Starts(at, "<?xml", true)) {
            return SkipDeclaration(at + 5);
        }
        if (Starts(at, "<!--", false)) {
            return After(Find("-->", at + 4), 3);
        }
        if (Starts(at, "<![CDATA[", false)) {
            return After(Find("]]>", at + 9), 3);
        }
        if (Starts(at, "<!", false) || !IsNameStart(At(at + 1))) {
            return After(Find(">", at + 1), 1);
        }
        // The parser enters an element whether or not it is empty.
        bool opens = false;
        const size_t end = SkipStartTag(at + 1, opens);
        if (end != kNone) {
            deepest_ = std::max(deepest_, depth_ + 1);
            depth_ += opens ? 1 : 0;
        }
        return end;
    }

    // A name, "=", and a quoted value or one up to a blank, "/" or ">".
    size_t SkipAttribute(size_t at) const {
        if (!IsNameStart(At(at))) {
            return kNone;
        }
        at = SkipSpace(SkipName(at));
        if (At(at) != '=') {
            return kNone;
        }
        at = SkipSpace(at + 1);
        const unsigned char quote = At(at);
        if (quote == '"' || quote == '\'') {
            return After(Find(quote == '"' ? "\"" : "'", at + 1), 1);
        }
        for (; At(at) != 0 && !IsSpace(At(at)) && At(at) != '/' && At(at) != '>'; ++at) {
            if (At(at) == '"' || At(at) == '\'') {
                return kNone;
            }
        }
        return At(at) == 0 ? kNone : at;
    }

    // Attributes up to "/>" (an empty element) or ">" (one that opens).
    size_t SkipStartTag(size_t at, bool& opens) const {
        at = SkipName(at);
        while (true) {
            at = SkipSpace(at);
            if (At(at) == '/') {
                return At(at + 1) == '>' ? at + 2 : kNone;
            }
            if (At(at) == '>') {
                opens = true;
                return at + 1;
            }
            at = SkipAttribute(at);
            if (at == kNone) {
                return kNone;
            }
        }
    }

    // The parser reads only the attributes "version", "encoding" and
    // "standalone" whole; any other word ends at a blank or ">".
    size_t SkipDeclaration(size_t at) const {
        while (At(at) != '>') {
            at = SkipSpace(at);
            if (At(at) == 0) {
                return kNone;
            }
            if (Starts(at, "version", true) || Starts(at, "encoding", true) || Starts(at, "standalone", true)) {
                at = SkipAttribute(at);
                if (at == kNone) {
                    return kNone;
                }
            } else {
                while (At(at) != 0 && At(at) != '>' && !IsSpace(At(at))) {
                    ++at;
                }
            }
        }
        return at + 1;
    }

    // From a node the scan cannot follow: one level for that node and one
    // for every "<" after it that could open an element.
    int32_t Stop(size_t from) const {
        int64_t bound = depth_ + 1;
        for (size_t i = from; i + 1 < text_.size(); ++i) {
            if (text_[i] == '<' && IsNameStart(static_cast<unsigned char>(text_[i + 1]))) {
                ++bound;
            }
        }
        return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(bound, deepest_),
                                                      std::numeric_limits<int32_t>::max()));
    }

    std::string_view text_;
    size_t begin_;
    size_t plainEnd_;
    int32_t depth_ = 0;
    int32_t deepest_ = 0;
};

}  // namespace

int32_t XmlNestingBound(std::string_view text) { return NestingScan(text).Run(); }

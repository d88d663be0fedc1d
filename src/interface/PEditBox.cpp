/*
 * Holds the typed text and lays it out, followed by "_", through the font manager into the
 * record's text object. Each layout after a key press stores its width in textWidth_, which the
 * next key is judged by; the constructor also measures, but SetText does not. A key is kept only
 * if its character class, the length, the width and the font's glyphs all allow it.
 */
#include "interface/PEditBox.h"

#include <algorithm>

#include "interface/SPFontManager.h"
#include "platform/Windows1252.h"

namespace {

constexpr const char* kCursor = "_";

}  // namespace

CPEditBox::CPEditBox(const TextRecord& record, int32_t maxLength, const std::string& text)
    : record_(record), maxLength_(maxLength) {
    editText_ = Cut(text);
    Layout(&textWidth_);
}

std::string CPEditBox::Cut(const std::string& text) const {
    // A negative maximum is treated as zero, which cuts the text to empty. A maximum of 5 turns
    // "abcdefgh" into "abcde".
    return text.substr(0, static_cast<size_t>(std::max(maxLength_, 0)));
}

void CPEditBox::SetText(const std::string& text) {
    editText_ = Cut(text);
    Layout(nullptr);
}

void CPEditBox::ProcessKey(uint8_t code) {
    const char c = static_cast<char>(code);
    if (plat::win::IsCharAlphaNumericA(c)) {
        if (HasRoom(kLetterWidthLimit) && FontDraws(code)) {
            Append(c);
        }
    } else if (code == kSpace) {
        // A space gets the wider limit: at a width of 360 a space still fits, but a letter does
        // not.
        if (HasRoom(kSpaceWidthLimit) && FontDraws(code)) {
            Append(c);
        }
    } else if (code == kBackspace) {
        // Backspace on empty text still lays out again and re-measures.
        if (!editText_.empty()) {
            editText_.pop_back();
        }
        Layout(&textWidth_);
    }
}

bool CPEditBox::HasRoom(float widthLimit) const {
    // The size is widened to 64 bits before it is compared with the signed maximum.
    return static_cast<int64_t>(editText_.size()) < maxLength_ && textWidth_ < widthLimit;
}

// A character its font has no glyph for would show as nothing.
bool CPEditBox::FontDraws(uint8_t code) const {
    const SPFontManager* const fonts = GetFontManager();
    const CPRefPtr<SPFont> font = fonts != nullptr ? fonts->FindFont(record_.font) : nullptr;
    return font && font->HasGlyph(code);
}

void CPEditBox::Append(char c) {
    editText_ += c;
    Layout(&textWidth_);
}

void CPEditBox::Layout(float* width) {
    if (SPFontManager* const fonts = GetFontManager()) {
        fonts->BuildText(record_.object, record_.x, record_.y, record_.font, editText_ + kCursor, width);
    }
}

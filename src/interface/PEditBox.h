#pragma once

#include <cstdint>
#include <string>

#include "core/PRefObject.h"
#include "interface/TextRecord.h"

// A line of editable text, shown followed by the cursor character "_".
// Typing takes letters, digits and spaces that its font draws, and
// backspace; the text never grows past its maximum length, nor while its
// laid-out width is at a limit.
class CPEditBox : public CPRefObject {
public:
    static constexpr uint8_t kBackspace = 8;
    static constexpr uint8_t kSpace = 32;
    // Width limits of the layout (pixels) for a new letter or digit, and for a space.
    static constexpr float kLetterWidthLimit = 350.0f;
    static constexpr float kSpaceWidthLimit = 390.0f;

    // The record is copied: its text object is shared with the interface.
    CPEditBox(const TextRecord& record, int32_t maxLength, const std::string& text = std::string());

    int32_t GetObjectSize() const override { return sizeof(CPEditBox); }
    const char* GetTypeName() const override { return "CPEditBox"; }

    // Keeps the first (maximum length) characters and shows them; the width
    // measured at the last key press stays the one the next key is judged by.
    void SetText(const std::string& text);
    // A typed character code.
    void ProcessKey(uint8_t code);
    const std::string& GetText() const { return editText_; }

    const TextRecord& GetRecord() const { return record_; }
    int32_t GetMaxLength() const { return maxLength_; }
    float GetTextWidth() const { return textWidth_; }

private:
    // The first (maximum length) characters.
    std::string Cut(const std::string& text) const;
    bool HasRoom(float widthLimit) const;
    bool FontDraws(uint8_t code) const;
    void Append(char c);
    // Lays the text out followed by "_"; the width goes to width when given.
    void Layout(float* width);

    TextRecord record_;
    std::string editText_;
    int32_t maxLength_;
    float textWidth_ = 0.0f;
};

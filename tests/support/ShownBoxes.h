#pragma once

#include <string>
#include <vector>

#include "platform/FatalMessage.h"

// Keeps the boxes that tell why the game cannot go on, "title: text", in
// place of showing them, while it lives.
class ShownBoxes {
public:
    ShownBoxes() {
        plat::win::SetFatalMessageBox([this](const std::string& title, const std::string& text) {
            texts_.push_back(title + ": " + text);
            return std::string();
        });
    }
    ~ShownBoxes() { plat::win::SetFatalMessageBox(nullptr); }
    ShownBoxes(const ShownBoxes&) = delete;
    ShownBoxes& operator=(const ShownBoxes&) = delete;

    const std::vector<std::string>& Texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

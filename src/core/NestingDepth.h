#pragma once

#include <cstdint>
#include <string>

// The one door to nesting a file gives: a walk over it (a description's
// elements, a mesh file's nodes, levels of detail, a model's parts, the
// brackets of a program) goes a level deeper through Enter, or asks Admits
// for a depth it found, and stops at kMostNestingLevels. Past it the walk
// refuses the file, and the refusal is logged once a walk, naming the file.
class NestingDepth {
public:
    // file names the file, what the nesting ("its nodes"), and outcome what
    // the refusal costs ("the model is left out").
    NestingDepth(std::string file, std::string what, std::string outcome);

    // One level deeper; false, the depth unchanged, past the budget.
    bool Enter();
    void Leave() { --depth_; }
    // Whether nesting this many levels deep fits.
    bool Admits(int64_t levels);

    int32_t Depth() const { return depth_; }
    bool Refused() const { return refused_; }

    // Enters for as long as it lives, when the depth admits it.
    class Level {
    public:
        explicit Level(NestingDepth& depth) : depth_(depth), entered_(depth.Enter()) {}
        ~Level() {
            if (entered_) {
                depth_.Leave();
            }
        }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool Entered() const { return entered_; }

    private:
        NestingDepth& depth_;
        const bool entered_;
    };

private:
    void Refuse(int64_t levels);

    std::string file_;
    std::string what_;
    std::string outcome_;
    int32_t depth_ = 0;
    bool refused_ = false;
};

#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/PRefPtr.h"

class CPAnimation;
class CPFileReader;

// Finds vertex animations by name so that every load of a model shares
// them. It holds no references: an animation enters itself when made and
// leaves when deleted.
class CPAnimationRegistry {
public:
    CPAnimationRegistry();
    virtual ~CPAnimationRegistry();
    CPAnimationRegistry(const CPAnimationRegistry&) = delete;
    CPAnimationRegistry& operator=(const CPAnimationRegistry&) = delete;

    static CPAnimationRegistry* Instance();

    // The animation of that name, made when missing, with the reader's block
    // read into it in every case (diffuse colours replaced), so every holder
    // sees the frames read last. None when the block is damaged.
    CPRefPtr<CPAnimation> GetAnimation(const std::string& name, CPFileReader& reader, uint32_t diffuse);

    CPAnimation* Find(const std::string& name) const;
    void Enter(CPAnimation* animation);
    void Leave(const CPAnimation* animation);

private:
    std::unordered_map<std::string, CPAnimation*> animations_;
};

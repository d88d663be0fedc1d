#pragma once

#include <AL/al.h>

#include <cstdint>

namespace plat::audio {

// One OpenAL buffer or source, owned from the moment the library names it
// and deleted with its owner, so that no name is held bare across a call
// that may be refused.
class AlName {
public:
    enum class Kind { Buffer, Source };

    // A new name of the kind; empty when the library has none left.
    explicit AlName(Kind kind);
    ~AlName();
    AlName(AlName&& other) noexcept;
    AlName& operator=(AlName&&) = delete;
    AlName(const AlName&) = delete;
    AlName& operator=(const AlName&) = delete;

    ALuint Get() const { return name_; }
    explicit operator bool() const { return made_; }

    // Names alive in the process, of either kind.
    static uint64_t Alive();

private:
    Kind kind_;
    ALuint name_ = 0;
    bool made_ = false;
};

}  // namespace plat::audio

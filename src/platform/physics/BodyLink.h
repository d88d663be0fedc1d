#pragma once

namespace plat::physics {

// What a backend keeps for one body; the body owns it.
class BodyLink {
public:
    virtual ~BodyLink() = default;
};

}  // namespace plat::physics

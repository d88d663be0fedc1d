#pragma once

#include "platform/physics/Body.h"

namespace plat::physics {

// A body that never moves by itself: only code places and turns it. Rigid
// bodies collide with it and are pushed when code moves it into them.
class AnimatedBody final : public Body {
public:
    explicit AnimatedBody(Simulator& simulator) : Body(simulator, BodyKind::Animated) {}
};

}  // namespace plat::physics

/*
 * Stores the line a sensor tests; the vector's length sets its reach.
 */
#include "platform/physics/Sensor.h"

namespace plat::physics {

void Sensor::SetLineSensor(const Vec3& start, const Vec3& lineVector) {
    start_ = start;
    line_ = lineVector;
}

}  // namespace plat::physics

#pragma once
// Conversions to Box2D's types; included by the physics sources only, never by public headers.
#include <box2d/box2d.h>

#include "engine/physics/Rigidbody2D.h"

namespace eng::detail {

inline b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

}  // namespace eng::detail

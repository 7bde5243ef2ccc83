/*
 * Keeps one Calculator reachable: the first to awake registers, a later one destroys its own
 * object, and only the registered one clears the handle.
 */
#include "game/core/Calculator.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace pelko {

Calculator::~Calculator() {
    if (instance_.Get() == this) instance_.Reset();
}

void Calculator::Awake() {
    Calculator* current = instance_.Get();
    if (!current) {
        instance_ = this;
    } else if (current != this) {
        eng::Log::Info("Calculator Already Exists");
        scene().Destroy(&gameObject());
    }
}

}  // namespace pelko

#pragma once
// The scene's price and balance formulas, reached through Calculator::Instance.
#include "engine/core/GameObject.h"
#include "game/core/CalculatorFormulas.h"

namespace pelko {

class Calculator : public eng::Component, public CalculatorValues {
public:
    explicit Calculator(CalculatorValues values = {}) : CalculatorValues(values) {}
    ~Calculator() override;

    static Calculator* Instance() { return instance_.Get(); }

    void Awake() override;

private:
    static inline eng::Handle<Calculator> instance_;
};

}  // namespace pelko

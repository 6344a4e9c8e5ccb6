#pragma once
#include <cstdint>

namespace vestrel {

// What the stage items need of the idle economy: its funds on hand, and a spend
// that takes the whole cost or, when the funds fall short, nothing at all.
class FundsAccount {
public:
    virtual ~FundsAccount() = default;
    virtual std::int64_t Funds() const = 0;
    virtual bool TrySpendFunds(std::int64_t fundCost) = 0;
};

}  // namespace vestrel

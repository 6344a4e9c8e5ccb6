#pragma once
#include <cstdint>

#include "rules/FundsAccount.h"

namespace vestrel {

// Funds on hand for the tests; a spend that falls short takes nothing.
class FakeFunds : public FundsAccount {
public:
    explicit FakeFunds(std::int64_t funds) : funds_(funds) {}
    std::int64_t Funds() const override { return funds_; }
    bool TrySpendFunds(std::int64_t cost) override {
        if (cost < 0) cost = 0;
        if (funds_ < cost) return false;
        funds_ -= cost;
        return true;
    }

private:
    std::int64_t funds_;
};

}  // namespace vestrel

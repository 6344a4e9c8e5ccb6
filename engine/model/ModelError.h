#pragma once
#include <stdexcept>

namespace vestrel {

// A model file that cannot be read; never leaves the model loaders.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vestrel

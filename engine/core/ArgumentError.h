#pragma once
#include <stdexcept>
#include <string>

namespace vestrel {

// Rejected argument of an operation; carries the parameter's name so callers
// and tests can tell which argument was refused.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(std::string paramName, const std::string& message)
        : std::invalid_argument(message + " (Parameter '" + paramName + "')"),
          paramName_(std::move(paramName)) {}

    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

}  // namespace vestrel

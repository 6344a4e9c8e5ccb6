#pragma once

namespace vestrel {

// Base of every engine object that game code may use as a cache key: the
// instance id is unique for the process and never reused, so a map keyed by it
// cannot confuse a destroyed object with a new one.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    int GetInstanceID() const { return instanceId_; }

protected:
    Object() : instanceId_(NextInstanceID()) {}

private:
    static int NextInstanceID();
    int instanceId_;
};

}  // namespace vestrel

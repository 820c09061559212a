#pragma once
// Base of everything a scene holds (game objects and components). Each object takes a slot in
// one process-wide handle table; a Ref<T> names the slot plus its generation, so a Ref to a
// destroyed object tests false instead of dangling.
#include <cstdint>
#include <string>

namespace engine {

struct ObjectHandle {
    uint32_t index = 0;       // slot in the handle table; 0 is never used
    uint32_t generation = 0;  // bumped when the slot is freed

    bool IsNull() const { return index == 0; }
    friend bool operator==(ObjectHandle a, ObjectHandle b) {
        return a.index == b.index && a.generation == b.generation;
    }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    ObjectHandle handle() const { return handle_; }
    // Unique for the whole process, never reused; what the dump and clone bookkeeping key on.
    uint64_t GetInstanceID() const { return instanceId_; }

    // Resolves a handle; null when the object is gone.
    static Object* FromHandle(ObjectHandle h);
    // Live objects right now (for leak checks in tests and the overlay).
    static size_t LiveCount();

protected:
    std::string name_;

private:
    ObjectHandle handle_;
    uint64_t instanceId_;
};

}  // namespace engine

#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty so index 0 means null
    std::vector<uint32_t> freeList;
    size_t live = 0;
    uint64_t nextInstanceId = 1;
};

// Never destroyed: objects held by other process-lifetime statics (cached templates, say) may
// be freed after this file's statics would have gone at exit.
HandleTable& table() {
    static HandleTable* t = new HandleTable;
    return *t;
}

}  // namespace

Object::Object() {
    HandleTable& t = table();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    handle_ = {index, t.slots[index].generation};
    instanceId_ = t.nextInstanceId++;
    ++t.live;
}

Object::~Object() {
    HandleTable& t = table();
    Slot& s = t.slots[handle_.index];
    s.object = nullptr;
    ++s.generation;
    t.freeList.push_back(handle_.index);
    --t.live;
}

Object* Object::FromHandle(ObjectHandle h) {
    if (h.index == 0) return nullptr;
    HandleTable& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

size_t Object::LiveCount() { return table().live; }

}  // namespace engine

/*
 * Links children to their parent: the parent owns each child through a unique_ptr, and the child
 * keeps a plain pointer back.
 */
#include "tools/fracture/FractureObject.h"

namespace tools {

FractureObject* FractureObject::AddChild(std::unique_ptr<FractureObject> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

void FractureObject::DestroyChild(size_t index) {
    if (index < children_.size()) children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace tools

/*
 * Forwards the public accessors of a baked mesh to a privately held backend struct.
 */
#include "engine/navigation/NavMeshData.h"

#include "engine/navigation/backend/NavMeshDataImpl.h"

namespace engine {

// Impl exists from construction on, so the accessors read impl_ without a null check.
NavMeshData::NavMeshData() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
NavMeshData::~NavMeshData() = default;

uint64_t NavMeshData::hash() const { return impl_->hash; }
bool NavMeshData::loadedFromCache() const { return impl_->fromCache; }
double NavMeshData::buildMilliseconds() const { return impl_->milliseconds; }
int NavMeshData::tileCount() const { return static_cast<int>(impl_->tiles.size()); }
int NavMeshData::polygonCount() const { return impl_->polygonCount; }
Vector3 NavMeshData::boundsMin() const { return impl_->boundsMin; }
Vector3 NavMeshData::boundsMax() const { return impl_->boundsMax; }
const NavMeshBuildSettings& NavMeshData::settings() const { return impl_->settings; }

}  // namespace engine

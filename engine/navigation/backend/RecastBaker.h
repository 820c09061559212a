#pragma once
// Voxelises level geometry tile by tile with Recast and turns each tile into Detour data.
#include <string>
#include <vector>

#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/backend/NavMeshDataImpl.h"

namespace engine::navbackend {

// Fills out (tiles, layout, bounds). False with the reason in error when nothing could be baked.
bool BakeWithRecast(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings,
                    NavMeshData::Impl& out, std::string& error);

}  // namespace engine::navbackend

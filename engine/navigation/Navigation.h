#pragma once
// The navigation module's public face: bake a mesh from level geometry, query it, and walk
// agents across it with crowd avoidance.
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshColliderSource.h"
#include "engine/navigation/NavMeshCrowdSettings.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/navigation/NavMeshSurface.h"

/*
 * Gives each default-constructed material an id drawn from ResourceId.
 */
#include "engine/render/Material.h"

#include "engine/render/ResourceId.h"

namespace engine {
Material::Material() : id_(ResourceId::Next()) {}
}  // namespace engine

/*
 * Gives textures a fresh id and version; MarkModified renews only the version.
 */
#include "engine/render/Texture.h"

#include "engine/render/ResourceId.h"

namespace engine {
Texture::Texture() : id_(ResourceId::Next()), version_(ResourceId::Next()) {}
void Texture::MarkModified() { version_ = ResourceId::Next(); }
}  // namespace engine

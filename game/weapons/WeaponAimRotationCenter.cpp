#include "game/weapons/WeaponAimRotationCenter.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(WeaponAimRotationCenter, Component) {
    r.Field("WeaponPositionsLengh", &WeaponAimRotationCenter::WeaponPositionsLengh);
    r.Field("WeaponPositionName", &WeaponAimRotationCenter::WeaponPositionName);
    r.Field("WeaponPositionTransform", &WeaponAimRotationCenter::WeaponPositionTransform);
    r.Field("ID", &WeaponAimRotationCenter::ID);
    r.Field("_storedLocalPositions", &WeaponAimRotationCenter::_storedLocalPositions);
    r.Field("_storedLocalRotations", &WeaponAimRotationCenter::_storedLocalRotations);
}

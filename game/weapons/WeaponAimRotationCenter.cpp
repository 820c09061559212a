#include "game/weapons/WeaponAimRotationCenter.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(WeaponAimRotationCenter, Component) {
    r.Field("WeaponPositionsLengh", &WeaponAimRotationCenter::WeaponPositionsLengh);
    r.Field("WeaponPositionName", &WeaponAimRotationCenter::WeaponPositionName);
    r.Field("WeaponPositionTransform", &WeaponAimRotationCenter::WeaponPositionTransform);
    r.Field("ID", &WeaponAimRotationCenter::ID);
    r.Field("_storedLocalPositions", &WeaponAimRotationCenter::_storedLocalPositions);
    r.Field("_storedLocalRotations", &WeaponAimRotationCenter::_storedLocalRotations);

    r.Method("CreateWeaponPositionReference", &WeaponAimRotationCenter::CreateWeaponPositionReference);
    r.Method("RemoveWeaponPositionReference", &WeaponAimRotationCenter::RemoveWeaponPositionReference);
    r.Method("StoreLocalTransform", &WeaponAimRotationCenter::StoreLocalTransform);
}

void WeaponAimRotationCenter::Start() { StoreLocalTransform(); }

void WeaponAimRotationCenter::CreateWeaponPositionReference(const std::string& name) {
    WeaponPositionName.push_back(name);
    WeaponPositionTransform.emplace_back();
    ID.push_back(WeaponPositionsLengh);
    _storedLocalPositions.push_back(Vector3(0, 0, 0));
    _storedLocalRotations.push_back(Quaternion(0, 0, 0, 0));
    WeaponPositionsLengh += 1;
    StoreLocalTransform();
}

void WeaponAimRotationCenter::RemoveWeaponPositionReference(int index) {
    // Scene data may give the lists unequal lengths; each loses its entry where it has one.
    if (index < 0 || static_cast<size_t>(index) >= WeaponPositionTransform.size()) {
        Diag::Warning("WeaponAimRotationCenter on '" + transform()->Path() + "': RemoveWeaponPositionReference(" +
                      std::to_string(index) + "): no such entry");
        return;
    }
    auto erase = [index](auto& list) {
        if (static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
    };
    erase(WeaponPositionName);
    erase(WeaponPositionTransform);
    erase(ID);
    erase(_storedLocalPositions);
    erase(_storedLocalRotations);
    WeaponPositionsLengh -= 1;
    StoreLocalTransform();
}

void WeaponAimRotationCenter::StoreLocalTransform() {
    // Scene data usually gives only the transforms: the rest lists grow to match them.
    const size_t n = WeaponPositionTransform.size();
    if (_storedLocalPositions.size() < n) _storedLocalPositions.resize(n, Vector3(0, 0, 0));
    if (_storedLocalRotations.size() < n) _storedLocalRotations.resize(n, Quaternion(0, 0, 0, 0));
    for (size_t i = 0; i < n; ++i) {
        Transform* t = WeaponPositionTransform[i].get();
        if (!t) break;
        _storedLocalPositions[i] = t->localPosition();
        _storedLocalRotations[i] = t->localRotation();
    }
}

Transform* WeaponAimRotationCenter::PositionTransform(int index) const {
    if (index < 0) return nullptr;
    const size_t i = static_cast<size_t>(index);
    if (i >= WeaponPositionTransform.size() || i >= _storedLocalPositions.size() || i >= _storedLocalRotations.size())
        return nullptr;
    return WeaponPositionTransform[i].get();
}

#pragma once
// Meshes of the vehicles in their own axes: origin on the ground under the middle of the
// wheelbase, +Z forward, +Y up. Wheels are separate meshes centred on their hub with the axle
// along X, so the wheel objects can spin and steer them.
#include "tools/meshkit/TriMesh.h"
#include "tools/vehicles/CarDesign.h"

namespace vehicles {

class VehicleModel {
public:
    struct Car {
        meshkit::TriMesh body;      // shell, trim, lights, interior
        meshkit::TriMesh glass;     // windows (drawn with a see-through material)
    };
    static Car CarBody(const CarDesign& d);
    // A tyre on a rim, radius and width in m.
    static meshkit::TriMesh Wheel(float radius, float width, const engine::Color& rim);
    // A steering wheel in its local XZ plane, the column along -Y.
    static meshkit::TriMesh SteeringWheel(float radius);
    struct Motorcycle {
        meshkit::TriMesh body;      // frame, tank, seat, engine, exhaust, lights
        meshkit::TriMesh handlebar; // bars and grips, pivoting on the steering head
        meshkit::TriMesh fork;      // one unit long along +Z, stretched to the front wheel
    };
    static Motorcycle MotorcycleParts(float wheelRadius, float wheelbase);
    // Four blades in the local XY plane around a hub, spinning about local Z.
    static meshkit::TriMesh Rotor(float radius);
    // The mast and housing a rotor sits on.
    static meshkit::TriMesh RotorMast(float height);
};

}  // namespace vehicles

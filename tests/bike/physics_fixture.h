// A physics world and contact group for one test, set as the program's process-wide pair, and
// hand-made collision shapes that do not need the file layer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "bike/bike.h"
#include "bike/bike_internal.h"

class BikePhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dInitODE2(0);
        physics_world = dWorldCreate();
        dWorldSetGravity(physics_world, 0, -32, 0);
        contact_joint_group = dJointGroupCreate(0);
    }
    void TearDown() override {
        for (CollisionShape* shape : shapes) free(shape);
        dJointGroupDestroy(contact_joint_group);
        dWorldDestroy(physics_world);
        contact_joint_group = 0;
        physics_world = 0;
        dCloseODE();
    }

    // A free body of mass 1 at (x, y, z).
    dBodyID make_body(double x, double y, double z) {
        dBodyID body = dBodyCreate(physics_world);
        dMass mass;
        dMassSetSphereTotal(&mass, 1, 0.5);
        dBodySetMass(body, &mass);
        dBodySetPosition(body, x, y, z);
        return body;
    }

    // An instance over a cached-style master, laid out as one block each like the loader does.
    CollisionShape* make_shape(const ShapeSphere* spheres, int count) {
        CollisionShape* blocks[2];
        for (int k = 0; k < 2; k++) {
            size_t size = sizeof(CollisionShape) + sizeof(ShapeSphere) * (size_t)count + 5;
            CollisionShape* shape = (CollisionShape*)calloc(1, size);
            shape->sphere_count = count;
            shape->spheres = (ShapeSphere*)(shape + 1);
            memcpy(shape->spheres, spheres, sizeof(ShapeSphere) * (size_t)count);
            char* name = (char*)(shape->spheres + count);
            strcpy(name, "test");
            shape->name = name;
            float bound = 0;
            for (int i = 0; i < count; i++) {
                const float* c = spheres[i].centre;
                float reach = sqrtf(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) + spheres[i].radius;
                if (reach > bound) bound = reach;
            }
            shape->bound_radius = bound;
            blocks[k] = shape;
            shapes.push_back(shape);
        }
        blocks[1]->master = blocks[0];
        return blocks[1];
    }

    std::vector<CollisionShape*> shapes;
};

inline const float identity_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

#pragma once
// Soldiers in code on the project's layer numbers: a UnitWorld with physics layers and ground,
// and helpers that make soldiers, plain enemy dummies and kings.
#include <string>

#include <glm/vec3.hpp>

#include "engine/crowd/CrowdAgent.h"
#include "engine/crowd/CrowdObstacle.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "game/units/Soldier.h"
#include "UnitWorld.h"

namespace unittest {

inline constexpr int kUnitLayer = 8, kKingLayer = 9, kUnitTriggerLayer = 11;

inline void armyLayers(engine::World& world) {
    engine::PhysicsLayers layers;
    layers.setLayerName(0, "Default");
    layers.setLayerName(7, "Area");
    layers.setLayerName(kUnitLayer, "Unit");
    layers.setLayerName(kKingLayer, "King");
    layers.setLayerName(kUnitTriggerLayer, "UnitTrigger");
    for (int l : {0, 7, kUnitTriggerLayer}) layers.setLayersCollide(kUnitTriggerLayer, l, false);
    layers.setLayersCollide(kUnitLayer, 7, false);
    engine::PhysicsSystem::of(world).setLayers(layers);
    auto* ground = world.createObject("Ground");
    ground->addComponent<engine::BoxCollider>()->size = {200, 1, 200};
    ground->transform().setPosition({0, -0.5f, 0});
}

// A soldier as the template builds it: a crowd body with its reach in front, agent and
// animator. Not set up: tests call Setup when they want the arrival.
inline game::Soldier* makeSoldier(engine::World& world, const std::string& name, glm::vec3 at,
                                  glm::vec3 facing = {0, 0, 1}) {
    engine::SceneObject* o = world.createObject(name);
    o->setLayer(kUnitLayer);
    o->transform().setPosition(at);
    o->transform().setRotation(engine::lookRotation(facing));
    auto* body = o->addComponent<engine::CrowdAgent>();
    body->radius = 0.18f;
    body->height = 0.7f;
    body->reachOffset = 0.22f;
    body->reachRadius = 0.2f;
    auto* agent = o->addComponent<engine::NavAgent>();
    agent->speed = 2.0f;
    auto* animator = o->addComponent<engine::Animator>();
    auto* s = o->addComponent<game::Soldier>();
    s->body = body;
    s->agent = agent;
    s->animator = animator;
    return s;
}

// A target that only takes hits: a kinematic capsule on the unit layer with a plain unit, and
// an obstacle to the crowd, as buildings and kings are.
inline Probe* makeDummy(engine::World& world, const std::string& name, glm::vec3 at, game::Kingdom* k,
                        float health = 10.0f) {
    engine::SceneObject* o = world.createObject(name);
    o->setLayer(kUnitLayer);
    o->transform().setPosition(at);
    o->addComponent<engine::RigidBody>()->isKinematic = true;
    auto* capsule = o->addComponent<engine::CapsuleCollider>();
    capsule->radius = 0.2f;
    capsule->height = 0.8f;
    capsule->center = {0, 0.4f, 0};
    auto* block = o->addComponent<engine::CrowdObstacle>();
    block->radius = 0.2f;
    block->height = 0.8f;
    auto* p = o->addComponent<Probe>();
    p->kingdom = k;
    p->maxHealth = p->_health = health;
    return p;
}

} // namespace unittest

#include "game/geometry/Territory.h"

#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/SceneObject.h"
#include "game/core/Channel.h"
#include "game/flow/Level.h"
#include "game/geometry/MeshBuilder.h"
#include "game/geometry/WallBuilder.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "game/units/Spawner.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Territory, [](engine::FieldTable<Territory>& t) {
    t.base<Unit>();
    t.ref("spawner", &Territory::spawner);
    t.field("autoSpawnProbability", &Territory::autoSpawnProbability).range(0, 1);
    t.field("autoSpawnDuration", &Territory::autoSpawnDuration).atLeast(0);
    t.ref("meshBuilder", &Territory::meshBuilder);
    t.ref("wallBuilder", &Territory::wallBuilder);
    t.field("renderers", &Territory::renderers);
    t.field("isRuntimeMutable", &Territory::isRuntimeMutable);
    t.action("Initialize", &Territory::InitializeArea);
});

namespace {
// Walls stand a little outside the land so a king on the edge is still inside.
constexpr double kWallOffset = 0.12;
// Grow-then-shrink distance that closes slits left between old and new land.
constexpr double kClosing = 0.1;
constexpr float kMinimumArea = 1.0f;
}  // namespace

void Territory::Setup(Kingdom* k) {
    Unit::Setup(k);
    if (!k) return;
    for (auto& r : renderers)
        if (r) r->setMaterial(k->Area());
}

void Territory::InitializeArea() {
    if (Kingdom* k = kingdom.get()) {
        Kingdom* neutral = Kingdoms::Neutral();
        const auto& own = k->Area();
        if (own && neutral && neutral->Area()) own->mainTexture = neutral->Area()->mainTexture;
    }
    // A kingdom sets up when its own object is created, before the builder below it has
    // taken the level's outline from its holder: then the holder still has it.
    engine::MeshPtr outline = meshBuilder ? meshBuilder->mesh() : nullptr;
    if (!outline && meshBuilder && meshBuilder->meshFilter) outline = meshBuilder->meshFilter->mesh;
    if (!outline || outline->vertices.empty()) {
        UpdateBounds();
        return;
    }
    const glm::vec3 origin = transform().position();
    std::vector<glm::vec3> points;
    points.reserve(outline->vertices.size());
    for (const glm::vec3& v : outline->vertices) points.push_back(v + origin);
    UpdateBounds(points);
}

void Territory::UpdateBounds(std::span<const glm::vec3> newBounds, const std::string* name) {
    // A ring cannot be empty: no points means no land.
    if (newBounds.empty()) {
        UpdateBounds();
        return;
    }
    bounds_.emplace(newBounds);
    polygon_ = PolygonHelper::ToPolygon(*bounds_);
    area_ = PolygonHelper::Area(polygon_);

    // The ring in its own order, current element first, as the meshes want it.
    std::vector<glm::vec3> ring;
    ring.reserve(static_cast<size_t>(bounds_->length()));
    for (const glm::vec3& p : *bounds_) ring.push_back(p);

    if (MeshBuilder* builder = meshBuilder.get()) {
        if (name) builder->meshName = *name;
        builder->BuildSurfaces(ring);
    }
    if (WallBuilder* walls = wallBuilder.get()) {
        if (auto grown = PolygonHelper::Offset(polygon_, kWallOffset))
            walls->Build(PolygonHelper::FromPolygon(*grown));
    }
    if (PolygonHelper::Area(polygon_) < kMinimumArea)
        if (Kingdom* k = kingdom.get()) k->Destroy();
    Channel::Broadcast("Territory.Update", this);
}

void Territory::UpdateBounds() {
    polygon_.clear();
    bounds_.reset();
    area_ = 0.0f;
    if (MeshBuilder* builder = meshBuilder.get()) builder->Clear();
    if (Kingdom* k = kingdom.get(); k && k->king) k->Destroy();
    Channel::Broadcast("Territory.Update", this);
}

void Territory::Join(std::span<const glm::vec3> path, float multiplier) {
    if (!bounds_) {
        UpdateBounds(path);
        return;
    }
    const Polygon old = polygon_;
    const Polygon joined = PolygonHelper::UnionP(old, PolygonHelper::ToPolygon(path));
    // Should either offset find nothing (rounding on a sliver), the plain union stands.
    Polygon closed = joined;
    if (auto grown = PolygonHelper::Offset(joined, kClosing))
        if (auto shrunk = PolygonHelper::Offset(*grown, -kClosing)) closed = std::move(*shrunk);

    UpdateBounds(PolygonHelper::FromPolygon(closed));

    if (Spawner* s = spawner.get())
        if (auto gained = PolygonHelper::Largest(PolygonHelper::DifferenceP(closed, old)))
            s->SpawnOn(*gained, multiplier, 1.0f);
}

void Territory::Join(const Polygon& poly, float multiplier) {
    const std::vector<glm::vec3> path = PolygonHelper::FromPolygon(poly);
    Join(std::span<const glm::vec3>(path), multiplier);
}

void Territory::Subtract(const Polygon& diff) {
    if (!bounds_) return;
    if (PolygonHelper::Contains(diff, polygon_)) {
        Kingdom* k = kingdom.get();
        if (!k || k == Kingdoms::Neutral())
            UpdateBounds();
        else
            k->Destroy();  // the land stays as it was: nobody looks at it again
        return;
    }
    if (!PolygonHelper::Intersects(diff, polygon_)) return;
    // Nothing left although some vertex stayed outside can only come from rounding; the
    // land is then left unchanged, which is still a valid state.
    if (auto rest = PolygonHelper::Largest(PolygonHelper::DifferenceP(polygon_, diff)))
        UpdateBounds(PolygonHelper::FromPolygon(*rest));
}

void Territory::onUpdate() {
    Level* level = Level::current();
    if (!level || !level->isPlaying()) return;
    if (autoSpawnProbability > 0.0f && !holdSpawning && !polygon_.empty()) {
        if (Spawner* s = spawner.get()) s->SpawnOn(polygon_, 0.0f, autoSpawnProbability);
        holdSpawning = TimedBool(autoSpawnDuration + engine::Random::global().value() / 5.0f, true);
    }
    holdSpawning.OnUpdate();
}

} // namespace game

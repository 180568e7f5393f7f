/*
 * Builds one textured surface object for the water, once the neutral kingdom has a territory with
 * a usable outline. Build rasterises the outline into a square grid of texels, turns that into
 * distances from land with two passes of distance1d, and bakes the distances into a texture as
 * colour and alpha. It then lays the texture on a flat grid mesh whose rim stretches the outermost
 * texels, and hands mesh and material to a child object. Settings are read during the build, so
 * later changes to them leave the surface as it is.
 */
#include "game/level/Sea.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Sea, [](engine::FieldTable<Sea>& t) {
    t.field("shallow", &Sea::shallow).range(0, 1);
    t.field("deep", &Sea::deep).range(0, 1);
    t.field("reach", &Sea::reach).range(1, 200);
    t.field("level", &Sea::level).range(-10, 10);
    t.field("extent", &Sea::extent).range(10, 2000);
    t.field("resolution", &Sea::resolution).range(16, 1024);
});

namespace {

// Squared distances along one line to the nearest zero (Felzenszwalb and Huttenlocher's
// lower envelope of parabolas), in place; `f` holds 0 or "far".
void distance1d(std::vector<float>& f, int n, std::vector<float>& d, std::vector<int>& v, std::vector<float>& z) {
    // v holds the roots of the parabolas on the envelope, k the index of the last one, and v[k] is
    // lowest between z[k] and z[k + 1].
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s;
        for (;;) {
            const int p = v[size_t(k)];
            // Where the parabolas rooted at p and q cross. With zeros at 2 and 6 this is (36 - 4)
            // / 8 = 4, halfway between them.
            s = ((f[size_t(q)] + float(q * q)) - (f[size_t(p)] + float(p * p))) / float(2 * q - 2 * p);
            // A crossing at or before the start of p's stretch means q hides p entirely, so p is
            // dropped and q is compared with the one before.
            if (s > z[size_t(k)] || k == 0) break;
            --k;
        }
        if (s <= z[size_t(k)]) s = z[size_t(k)];
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = std::numeric_limits<float>::infinity();
    }
    // The second sweep reads the envelope from left to right; k only moves forward, and the
    // infinite last border stops it at the final parabola.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < float(q)) ++k;
        const int p = v[size_t(k)];
        d[size_t(q)] = float((q - p) * (q - p)) + f[size_t(p)];
    }
    // The results go through d because the loop above still reads f at roots on either side of q.
    for (int q = 0; q < n; ++q) f[size_t(q)] = d[size_t(q)];
}

}  // namespace

void Sea::onUpdate() {
    // Retries on each update until Build succeeds, since the territory may not be ready at first;
    // after that the flag stops further work.
    if (!built_) built_ = Build();
}

bool Sea::Build() {
    Kingdom* neutral = Kingdoms::Neutral();
    const Territory* island = neutral ? neutral->territory.get() : nullptr;
    if (!island || island->polygon().size() < 3) return false;
    const std::vector<glm::vec3> shore = PolygonHelper::FromPolygon(island->polygon());

    // The limits start inside out so that the first point sets both. These are plan coordinates:
    // the y of lo, hi and centre is world z.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const glm::vec3& p : shore) {
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    // The picture covers the island and the whole shallow band around it; past it all is deep.
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // A 40 x 30 island with a reach of 18 gives 20 + 21.6 = 41.6, or 0.325 units a texel at 256.
    // The cap at 0.9 of the extent keeps the middle square inside the rim.
    const float half = std::min(extent * 0.9f, std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f + reach * 1.2f);
    const int n = resolution;
    const float cell = 2.0f * half / float(n);
    // Larger than any squared distance within the grid, which stays below 2 * n * n, yet finite,
    // because distance1d subtracts these values and infinities would give NaN.
    const float far = float(4 * n * n);

    // Inside the island: even-odd crossings of each row of texel centres.
    std::vector<float> field(size_t(n) * size_t(n), far);
    std::vector<float> cross;
    for (int row = 0; row < n; ++row) {
        const float z = centre.y - half + (float(row) + 0.5f) * cell;
        cross.clear();
        for (size_t i = 0; i < shore.size(); ++i) {
            const glm::vec3& a = shore[i];
            const glm::vec3& b = shore[(i + 1) % shore.size()];
            // Counting an end as above only when strictly above makes a corner shared by two edges
            // count correctly. Level edges are skipped too, so the division below never meets a
            // zero.
            if ((a.z > z) == (b.z > z)) continue;
            cross.push_back(a.x + (z - a.z) / (b.z - a.z) * (b.x - a.x));
        }
        std::sort(cross.begin(), cross.end());
        for (size_t i = 0; i + 1 < cross.size(); i += 2) {
            // Texel c has its centre at (c + 0.5) * cell from the left side; solving for c and
            // rounding inwards keeps just the centres between the two crossings, clipped to the
            // picture.
            const int c0 = std::max(0, int(std::ceil((cross[i] - (centre.x - half)) / cell - 0.5f)));
            const int c1 = std::min(n - 1, int(std::floor((cross[i + 1] - (centre.x - half)) / cell - 0.5f)));
            for (int c = c0; c <= c1; ++c) field[size_t(row) * size_t(n) + size_t(c)] = 0.0f;
        }
    }
    // Squared distance to the island in texels: columns, then rows.
    const size_t count = size_t(n);
    // n parabolas have n + 1 borders, hence the extra element in z.
    std::vector<float> line(count), d(count), z(count + 1);
    std::vector<int> v(count);
    // The column pass leaves each texel its squared distance to land within its column, and the
    // row pass adds the sideways part. Land 4 rows and 3 columns away gives 16, then 16 + 9 = 25,
    // so 5 texels.
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) line[size_t(r)] = field[size_t(r) * size_t(n) + size_t(c)];
        distance1d(line, n, d, v, z);
        for (int r = 0; r < n; ++r) field[size_t(r) * size_t(n) + size_t(c)] = line[size_t(r)];
    }
    for (int r = 0; r < n; ++r) {
        std::copy_n(field.begin() + ptrdiff_t(r) * n, n, line.begin());
        distance1d(line, n, d, v, z);
        std::copy_n(line.begin(), n, field.begin() + ptrdiff_t(r) * n);
    }

    // Colour: the tint by depth; alpha: the square root of the shore distance over the
    // reach, which keeps the shore's foam sharp in eight bits.
    auto texture = std::make_shared<engine::Texture>();
    texture->name = "Sea";
    texture->width = texture->height = n;
    texture->rgba.resize(size_t(n) * size_t(n) * 4u);
    for (size_t i = 0; i < field.size(); ++i) {
        const float shoreDistance = std::sqrt(field[i]) * cell;
        const float f = std::clamp(shoreDistance / reach, 0.0f, 1.0f);
        // Smoothstep flattens the blend at both ends: a quarter of the way out gives 0.156 of the
        // deep tint, halfway gives 0.5.
        const float depth = f * f * (3.0f - 2.0f * f);
        const glm::vec4 tint = shallow + (deep - shallow) * depth;
        for (int ch = 0; ch < 3; ++ch) texture->rgba[i * 4 + size_t(ch)] = uint8_t(std::lround(std::clamp(tint[ch], 0.0f, 1.0f) * 255.0f));
        // At f = 0.04 the root stores 51, where f itself would store 10, so small distances get
        // more of the 256 steps.
        texture->rgba[i * 4 + 3] = uint8_t(std::lround(std::sqrt(f) * 255.0f));
    }

    // A 4 x 4 grid: the middle square carries the picture, the rim out to `extent` repeats
    // its deep edge.
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Sea";
    const float xs[4] = {centre.x - extent, centre.x - half, centre.x + half, centre.x + extent};
    const float zs[4] = {centre.y - extent, centre.y - half, centre.y + half, centre.y + extent};
    // Half a texel: clamping to it keeps the coordinates on the centres of the outermost texels,
    // so filtering cannot blend in the opposite side. The rim vertices clamp to the same values as
    // the middle square's.
    const float edge = 0.5f / float(n);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            mesh->vertices.emplace_back(xs[i], 0.0f, zs[j]);
            mesh->uv.emplace_back(std::clamp((xs[i] - (centre.x - half)) / (2.0f * half), edge, 1.0f - edge),
                                  std::clamp((zs[j] - (centre.y - half)) / (2.0f * half), edge, 1.0f - edge));
        }
    std::vector<uint32_t> triangles;
    for (uint32_t j = 0; j < 3; ++j)
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t a = j * 4 + i;
            // Each square becomes two triangles over the row-by-row vertices. In this order the
            // cross product of the edges points up the y axis; swapping two indices would turn a
            // face over.
            triangles.insert(triangles.end(), {a, a + 4, a + 1, a + 1, a + 4, a + 5});
        }
    mesh->subMeshes.push_back(std::move(triangles));
    mesh->recalculateNormals();
    mesh->recalculateBounds();

    auto material = std::make_shared<engine::Material>();
    material->name = "Sea";
    material->mainTexture = std::move(texture);
    material->water = true;
    material->waterReach = reach;

    engine::SceneObject* surface = world().createObject("Sea Surface", &object());
    surface->transform().setPosition({0.0f, level, 0.0f});
    // On the water layer: a picture, never ground to walk on.
    if (const uint32_t water = engine::PhysicsSystem::of(world()).layerMask({"Water"}))
        surface->setLayer(std::countr_zero(water));
    surface->addComponent<engine::MeshHolder>()->setMesh(std::move(mesh));
    auto* renderer = surface->addComponent<engine::MeshRenderer>();
    renderer->setMaterial(std::move(material));
    renderer->castShadows = false;
    return true;
}

} // namespace game

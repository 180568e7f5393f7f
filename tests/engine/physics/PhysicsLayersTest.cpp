/*
 * Checks layer names, the masks built from them and the collision matrix, including what
 * out-of-range layers answer.
 */
#include <gtest/gtest.h>

#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/QueryFilter.h"

using engine::PhysicsLayers;
using engine::QueryFilter;

TEST(PhysicsLayers, NamesMasksAndASymmetricMatrix) {
    PhysicsLayers layers;
    EXPECT_EQ(layers.layerIndex("Default"), 0);
    EXPECT_EQ(layers.layerIndex("Ignore Raycast"), 2);
    // Layer 2, "Ignore Raycast", is left out of the default query mask.
    EXPECT_EQ(QueryFilter::kDefaultMask & (1u << 2), 0u);

    layers.setLayerName(8, "Unit");
    layers.setLayerName(9, "King");
    layers.setLayerName(40, "Nowhere");  // out of range: refused
    EXPECT_EQ(layers.layerMask({"Unit", "King"}), (1u << 8) | (1u << 9));
    EXPECT_EQ(layers.layerMask({"Unit", "Booster"}), 1u << 8);  // unknown names add nothing
    EXPECT_EQ(layers.layerMask({""}), 0u);                      // nor do unnamed layers
    EXPECT_EQ(layers.layerIndex("Nowhere"), -1);

    EXPECT_TRUE(layers.layersCollide(8, 31));
    // Set in one order and read back in both: one call must change the pair for each layer.
    layers.setLayersCollide(31, 8, false);
    EXPECT_FALSE(layers.layersCollide(8, 31));
    EXPECT_FALSE(layers.layersCollide(31, 8));
    // Only bit 31 was cleared; layer 8 still meets the other 31 layers, itself included.
    EXPECT_EQ(layers.collisionMask(8), ~(1u << 31));
    EXPECT_FALSE(layers.layersCollide(-1, 8));
    EXPECT_EQ(layers.collisionMask(32), 0u);
}

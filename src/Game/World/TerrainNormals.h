#pragma once
// The shading of the village ground, once its heights are final: a normal per vertex for the
// light, texture coordinates repeating every two cells, and a tangent per vertex for the snow's
// normal maps. Each cell is split as the sections draw it, and each triangle hands its corners a
// fixed share (an eighth, a quarter, an eighth) before the sums are normalised.
#include "Game/World/TerrainHeights.h"

#include <vector>

struct TerrainNormal
{
    float x, y, z;
};

// Fills every vertex normal (the height steps leave them at zero) and returns a copy of them in
// vertex order, for the ground decals.
std::vector<TerrainNormal> ComputeTerrainNormals(TerrainVertices& vertices);

// u = column / 128 * 64, v = row / 128 * 64, and the unit tangent along u.
void ComputeTextureCoordinatesAndTangents(TerrainVertices& vertices);

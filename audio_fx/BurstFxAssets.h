#pragma once
#include <memory>

namespace vestrel {

class Mesh;
class Texture2D;

// The meshes and textures every burst effect shares: built once per process
// and never freed, so that any number of live effects cost only their own
// objects and materials.
struct BurstFxAssets {
    std::shared_ptr<Mesh> flatQuadMesh, verticalQuadMesh, crossedBeamMesh, domainCylinderMesh, rayRingMesh,
        helixRibbonMesh, forwardHelixMesh, torusBandMesh, qiConeMesh, lotusCrownMesh, crescentArcMesh,
        shardSwarmMesh, petalSwarmMesh;
    std::shared_ptr<Texture2D> ringTexture, arcaneAstrolabeTexture, baguaTaijiTexture, lotusMandalaTexture,
        eclipseSigilTexture, ribbonEnergyTexture, runeBandTexture, qiVortexTexture, lotusPetalTexture,
        softPetalTexture, starSparkleTexture, crescentBladeTexture, beamTexture, backdropTexture,
        backingDiscTexture, moonCoreTexture;

    static BurstFxAssets& Shared();
};

}  // namespace vestrel

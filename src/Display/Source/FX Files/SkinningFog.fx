// Distance fog over skinned figures: the fog of the scene, on the posed vertices.
#include "DistanceFog.fxh"
#include "Skinning.fxh"

technique SkinningFog < string renderTarget = "FOG"; >
{
    pass P0
    {
        VertexProgram = SkinnedVS; FragmentProgram = FogPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = CCW;
    }
}

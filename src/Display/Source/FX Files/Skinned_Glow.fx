// The highlight of skinned figures.
#include "Shared.fxh"
#include "Skinning.fxh"
#include "Glow.fxh"

technique Skinned_Glow < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = SkinnedVS; FragmentProgram = GlowPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = CCW;
    }
}

// The sky's light on skinned figures, added after the shadows.
#include "ObjectVertex.fxh"
#include "Skinning.fxh"

technique SkinningAmbient < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = SkinnedVS; FragmentProgram = TextureAmbientPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = CCW;
    }
}

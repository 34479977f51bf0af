// The sky's light on normal-mapped objects, through the same vertex program as their sunlit pass.
#include "ObjectVertex.fxh"

technique NormalMappingAmbient < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = NormalMappedVS; FragmentProgram = TextureAmbientPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = CCW;
    }
}

// The sky's light on textured objects, added after the shadows have darkened the sunlit pass.
#include "ObjectVertex.fxh"

technique TextureAmbient < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = ObjectVS; FragmentProgram = TextureAmbientPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = CCW;
    }
}

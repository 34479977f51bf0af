// The highlight of static models and faces.
#include "ObjectVertex.fxh"
#include "Glow.fxh"

technique Static_Glow < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = ObjectVS; FragmentProgram = GlowPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = CCW;
    }
}

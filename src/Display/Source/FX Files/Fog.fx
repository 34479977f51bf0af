// Distance fog over what was drawn. Drawn in the fog class.
#include "DistanceFog.fxh"

technique Fog < string renderTarget = "FOG"; >
{
    pass P0
    {
        VertexProgram = FogVS; FragmentProgram = FogPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false;
    }
}

// Distance fog over the village ground (both sides of it). Drawn in the fog class.
#include "DistanceFog.fxh"

technique VillageFog < string renderTarget = "FOG"; >
{
    pass P0
    {
        VertexProgram = FogVS; FragmentProgram = FogPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None;
    }
}

// The sky's light on the village ground, the same at every detail level.
#include "Shared.fxh"

vertex VillageAmbientVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection); }
}
fragment VillageAmbientPS : ps_1_1
{
    void main() { glimra_Color = vec4(gs_ambientLightColor.rgb, 1.0); }
}
technique VillageAmbient < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = VillageAmbientVS; FragmentProgram = VillageAmbientPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = None;
    }
}

// The sky's light and the distance fog on the village ground in one pass, the same at every
// detail level: what the sun left (shade included) and the sky's light go under the fog as far
// as it covers them, the fog's colour over them. One pass where a sky pass and a fog pass each
// covered the whole ground again; the ground decals' sky passes after it take the same fog.
#include "Shared.fxh"

vertex VillageAmbientVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    out float vDepth;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vDepth = mul(vec4(position.xyz, 1.0), worldView).z;
    }
}
fragment VillageAmbientPS : ps_2_0
{
    in float vDepth;
    void main()
    {
        float fog = FogShown(vDepth);
        glimra_Color = vec4(gs_ambientLightColor.rgb * (1.0 - fog) + gs_fogColor.rgb * fog, fog);
    }
}
technique VillageAmbient < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = VillageAmbientVS; FragmentProgram = VillageAmbientPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = None;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = One; DestBlend = InvSrcAlpha;
    }
}

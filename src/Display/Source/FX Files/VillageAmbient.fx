// What the shadow's shade must not take from the village ground. The ground's own pass lays the
// sun's light, the sky's light and the fog in one; the shade then darkens the whole of it where
// the shadow volumes left a count, though only the sun's light is shadowed. Where the stencil
// says shadowed, this gives back the shaded share of the sky's light and the fog, so shaded
// snow keeps them whole as before; elsewhere the stencil test rejects the ground before it is
// shaded, so the ground's sky costs a pass over its shadows only.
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
        vec3 sky = gs_ambientLightColor.rgb * (1.0 - fog) + gs_fogColor.rgb * fog;
        glimra_Color = vec4(sky * gs_shadowAmount, 0.0);
    }
}
technique VillageAmbient < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = VillageAmbientVS; FragmentProgram = VillageAmbientPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None;
        StencilEnable = true; TwoSidedStencilMode = false;
        StencilFunc = NotEqual; StencilRef = 0; StencilMask = 0xFF;
        StencilPass = Keep; StencilFail = Keep; StencilZFail = Keep;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = One; DestBlend = One;
    }
}

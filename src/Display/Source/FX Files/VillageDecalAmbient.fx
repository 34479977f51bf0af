// The sky's light on the ground decals. The ground's and the decal's own passes have already
// added the sky's light as on white snow; under a lit decal the part its colour does not reflect
// is taken away again, and what shines by itself (the igloos' light pools) is added. Those
// passes have laid the fog too, so both lie under the fog as the ground's own light does.
#include "VillageDecal.fxh"

fragment DecalSkyPS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(DecalSampler, vUv);
        float amount = Cover(texel, vColour, vUv) * Lighted(vColour) * (1.0 - FogShown(vDepth));
        glimra_Color = vec4(gs_ambientLightColor.rgb * (1.0 - texel.rgb) * amount, 0.0);
    }
}
fragment DecalGlowPS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(DecalSampler, vUv);
        float amount = Cover(texel, vColour, vUv) * (1.0 - Lighted(vColour)) * (1.0 - FogShown(vDepth));
        glimra_Color = vec4(texel.rgb * amount, 0.0);
    }
}
technique VillageDecalAmbient < string renderTarget = "AMBIENT_DECAL"; >
{
    pass Sky
    {
        VertexProgram = VillageDecalVS; FragmentProgram = DecalSkyPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None;
        AlphaBlendEnable = true; BlendOp = RevSubtract; SrcBlend = One; DestBlend = One;
    }
    pass Glow
    {
        VertexProgram = VillageDecalVS; FragmentProgram = DecalGlowPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = One; DestBlend = One;
    }
}

// Dirt under the trees and shrubs and the igloos' light pools, in the sun: the decal's colour
// lit on the ground's normal, with the sky's light as on white snow and the fog as the ground
// lays them, takes the place of the snow, as far as it covers it and takes light at all.
// VillageDecalAmbient then trades the sky's light on the snow for the sky's light on the decal
// and adds what shines by itself.
#include "VillageDecal.fxh"

fragment VillageDecalPS : ps_2_0
{
    in vec3 vNormal;
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(DecalSampler, vUv);
        float sun = max(dot(normalize(vNormal), -gs_lightDirection), 0.0);
        glimra_Color = vec4(UnderSky(texel.rgb * gs_lightColor.rgb * sun, vDepth).rgb,
                            Cover(texel, vColour, vUv) * Lighted(vColour));
    }
}
technique VillageDecal < string renderTarget = "SURFACE_DECAL"; >
{
    pass P0
    {
        VertexProgram = VillageDecalVS; FragmentProgram = VillageDecalPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

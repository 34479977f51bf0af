// Footprints pressed into the snow: the print's normal map bends the ground's normal in the
// decal's tangent frame and the sun lights the dent as it lights the snow around it. The map's
// alpha says where the print is; the vertex alpha fades it away with age. The sky's light and
// the fog under the print are the ground's own, laid with it, so there is no ambient pass.
#include "VillageDecal.fxh"

fragment FootPrintsPS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vTangent;
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(DecalSampler, vUv);
        vec3 n = normalize(vNormal);
        // The decal's v runs along tangent x normal, against the binormal of the ground's frame.
        vec3 bend = Bend(texel) * vec3(1.0, -1.0, 1.0);
        vec3 t = dot(vTangent, vTangent) > 1e-6 ? normalize(vTangent) : vec3(1.0, 0.0, 0.0);
        glimra_Color = vec4(UnderSky(Lit(Frame(n, t, bend)).rgb, vDepth).rgb, Cover(texel, vColour, vUv));
    }
}
technique FootPrints < string renderTarget = "SURFACE_DECAL"; >
{
    pass P0
    {
        VertexProgram = VillageDecalVS; FragmentProgram = FootPrintsPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

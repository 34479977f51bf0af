// The shadow volume of a skinned figure, both faces in one stencil pass as ShadowVolume counts
// them. The shadow twin is a closed mesh of shared vertices: every vertex that faces away from
// the sun is pushed far along the light, so the faces across the silhouette stretch into the
// volume's sides and the mesh stays closed.
#include "Shared.fxh"
#include "Skinning.fxh"

float shadowExtrusion = 30.0;

vertex SkinnedShadowVS : vs_2_0
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_BLENDWEIGHT) in vec4 weights;
    layout(location = GLIMRA_BLENDINDICES) in vec4 packedIndices;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    void main()
    {
        vec3 p, n;
        SkinVertex(position.xyz, normal, weights, packedIndices, p, n);
        vec3 light = normalize(gs_lightDirection);
        if (dot(n, light) > 0.0)
            p += light * shadowExtrusion;
        gl_Position = mul(vec4(p, 1.0), viewProjection);
    }
}
fragment SkinnedShadowPS : ps_2_0 { void main() { glimra_Color = vec4(0.0); } }
technique SkinnedShadowVolume < string renderTarget = "SHADOW"; >
{
    pass P0
    {
        VertexProgram = SkinnedShadowVS; FragmentProgram = SkinnedShadowPS;
        ZEnable = true; ZFunc = Less; ZWriteEnable = false; CullMode = None; ColorWriteEnable = 0;
        StencilEnable = true; TwoSidedStencilMode = true;
        StencilFunc = Always; StencilPass = Incr; StencilFail = Keep; StencilZFail = Keep;
        CcwStencilFunc = Always; CcwStencilPass = Decr; CcwStencilFail = Keep; CcwStencilZFail = Keep;
        StencilMask = 0xFF; StencilWriteMask = 0xFF;
    }
}

// Stencil shadow volumes, both faces in one pass: entering a volume counts up, leaving counts
// down, so what lies inside one ends with a non-zero stencil. Nothing reaches the colour buffer;
// DrawShadowColor turns the stencil into shade when the shadow class is left. The shadow twin is
// closed, and the copies of a corner share one normal: every vertex that faces away from the sun
// is pushed far along the light, so the faces across the silhouette stretch into the volume's
// sides and the volume stays closed (as SkinnedShadowVolume does for the figures).
#include "Shared.fxh"

float shadowExtrusion = 30.0;
// The volume's lit faces lie on the model's own surface, where the depth test would pass and fail
// from pixel to pixel (blotches of shade on the lit side): the whole volume moves a little along
// the light, into the model.
float shadowBias = 0.05;

vertex ShadowVolumeVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    void main()
    {
        vec3 p = mul(vec4(position.xyz, 1.0), world).xyz;
        vec3 n = mul(vec4(normal, 0.0), world).xyz;
        vec3 light = normalize(gs_lightDirection);
        p += light * (dot(n, light) > 0.0 ? shadowExtrusion : shadowBias);
        gl_Position = mul(vec4(p, 1.0), viewProjection);
    }
}
fragment ShadowVolumePS : ps_2_0 { void main() { glimra_Color = vec4(0.0); } }
technique ShadowVolume < string renderTarget = "SHADOW"; >
{
    pass P0
    {
        VertexProgram = ShadowVolumeVS; FragmentProgram = ShadowVolumePS;
        ZEnable = true; ZFunc = Less; ZWriteEnable = false; CullMode = None; ColorWriteEnable = 0;
        StencilEnable = true; TwoSidedStencilMode = true;
        StencilFunc = Always; StencilPass = Incr; StencilFail = Keep; StencilZFail = Keep;
        CcwStencilFunc = Always; CcwStencilPass = Decr; CcwStencilFail = Keep; CcwStencilZFail = Keep;
        StencilMask = 0xFF; StencilWriteMask = 0xFF;
    }
}

// Stencil shadow volumes, both faces in one pass: entering a volume counts up, leaving counts
// down, so what lies inside one ends with a non-zero stencil. Nothing reaches the colour buffer;
// DrawShadowColor turns the stencil into shade when the shadow class is left.
#include "Shared.fxh"

vertex ShadowVolumeVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection); }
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

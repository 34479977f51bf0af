// Shade where the shadow volumes left a count: the surface buffer is darkened by the shadow
// amount there and kept as it is elsewhere.
#include "Shared.fxh"

vertex QuadVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = QuadPosition(position); }
}
fragment ShadePS : ps_2_0 { void main() { glimra_Color = vec4(0.0, 0.0, 0.0, 1.0 - gs_shadowAmount); } }
technique DrawShadowColor < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = QuadVS; FragmentProgram = ShadePS;
        ZEnable = false; ZWriteEnable = false; CullMode = None; ColorWriteEnable = 15;
        StencilEnable = true; TwoSidedStencilMode = false;
        StencilFunc = NotEqual; StencilRef = 0; StencilMask = 0xFF;
        StencilPass = Keep; StencilFail = Keep; StencilZFail = Keep;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = Zero; DestBlend = SrcAlpha;
    }
}

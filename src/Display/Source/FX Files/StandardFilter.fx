// The frame's surface buffer onto the screen, texel for texel.
#include "Shared.fxh"

texture SurfaceBuffer < string bufferType = "SURFACE"; >;
sampler2D SurfaceSampler = sampler_state
{
    Texture = <SurfaceBuffer>; MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
vertex QuadVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec2 vUv;
    void main() { gl_Position = QuadPosition(position); vUv = uv; }
}
fragment CopyPS : ps_2_0
{
    in vec2 vUv;
    void main() { glimra_Color = vec4(texture(SurfaceSampler, vUv).rgb, 1.0); }
}
technique StandardFilter < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0 < string inputTextures = "SurfaceBuffer"; >
    {
        VertexProgram = QuadVS; FragmentProgram = CopyPS;
        ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false;
        StencilEnable = false;
    }
}

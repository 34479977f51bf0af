// The reflection pass's picture as the base of the surface buffer. The reflection is drawn at
// half the screen's resolution into the top left of its buffer, so the screen's coordinates are
// halved to read it; the translucent ground drawn afterwards lets it show through.
#include "Shared.fxh"

texture ReflectionBuffer < string bufferType = "REFLECTION"; >;
sampler2D ReflectionSampler = sampler_state
{
    Texture = <ReflectionBuffer>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
vertex QuadVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec2 vUv;
    void main() { gl_Position = QuadPosition(position); vUv = uv * 0.5; }
}
fragment BlendPS : ps_2_0
{
    in vec2 vUv;
    void main() { glimra_Color = vec4(texture(ReflectionSampler, vUv).rgb, 1.0); }
}
technique BlendSceneAndReflection < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0 < string inputTextures = "ReflectionBuffer"; >
    {
        VertexProgram = QuadVS; FragmentProgram = BlendPS;
        ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false;
        StencilEnable = false;
    }
}

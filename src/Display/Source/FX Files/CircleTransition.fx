// A full-screen filter for transitions: the picture shrinks to a circle in the middle of the
// screen and opens again as g_timePulse rises to 1 and falls back to 0.
#include "Shared.fxh"

float g_timePulse = 0.0;
texture MainBuffer < string bufferType = "MAIN"; >;
sampler2D MainSampler = sampler_state
{
    Texture = <MainBuffer>; MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
vertex QuadVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec2 vUv;
    out vec2 vScreen;
    void main() { gl_Position = QuadPosition(position); vUv = uv; vScreen = position.xy; }
}
fragment CirclePS : ps_2_0
{
    in vec2 vUv;
    in vec2 vScreen;
    void main()
    {
        vec2 d = (vScreen - vec2(0.5)) * vec2(4.0 / 3.0, 1.0);
        float radius = mix(0.75, 0.25, g_timePulse);
        float inside = length(d) <= radius ? 1.0 : 0.0;
        glimra_Color = vec4(texture(MainSampler, vUv).rgb * inside, 1.0);
    }
}
technique CircleTransition < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0 < string inputTextures = "MainBuffer"; >
    {
        VertexProgram = QuadVS; FragmentProgram = CirclePS;
        ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false;
        StencilEnable = false;
    }
}

// Flames: a frame of the flame strip over what burns behind it. Blended, not added: a hearth holds
// dozens of flames on top of one another, which added would burn out to white.
#include "Particle.fxh"

texture FlameStrip < string name = "Resources\\Textures\\Flame.dds"; >;
sampler2D FlameSampler = sampler_state
{
    Texture = <FlameStrip>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

fragment FireBillboardPS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(FlameSampler, vUv) * vColour;
        glimra_Color = vec4(texel.rgb, texel.a * (1.0 - ParticleFogAmount(vDepth)));
    }
}
technique FireBillboard < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0
    {
        VertexProgram = QuadParticleVS; FragmentProgram = FireBillboardPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

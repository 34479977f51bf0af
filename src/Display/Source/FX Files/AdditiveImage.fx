// Glowing image particles: added to what lies behind them, less of them the deeper in the fog.
#include "Particle.fxh"

texture ParticleSheet < string name = "Resources\\Textures\\Particles.dds"; >;
sampler2D SheetSampler = sampler_state
{
    Texture = <ParticleSheet>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

fragment AdditiveImagePS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(SheetSampler, vUv) * vColour;
        glimra_Color = vec4(texel.rgb, texel.a * (1.0 - ParticleFogAmount(vDepth)));
    }
}
technique AdditiveImage < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0
    {
        VertexProgram = QuadParticleVS; FragmentProgram = AdditiveImagePS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = One;
    }
}

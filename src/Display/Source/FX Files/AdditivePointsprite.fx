// Glowing point sprites: added to what lies behind them.
#include "Particle.fxh"

texture ParticleDot < string name = "Resources\\Textures\\PointSprite.dds"; >;
sampler2D DotSampler = sampler_state
{
    Texture = <ParticleDot>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

fragment AdditivePointspritePS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(DotSampler, glimra_SpriteCoord(vUv)) * vColour;
        glimra_Color = vec4(texel.rgb, texel.a * (1.0 - ParticleFogAmount(vDepth)));
    }
}
technique AdditivePointsprite < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0
    {
        VertexProgram = PointParticleVS; FragmentProgram = AdditivePointspritePS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = One; PointSpriteEnable = true;
    }
}

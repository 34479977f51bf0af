// Point-sprite particles (the ground's drifting snow): a soft dot in the particle's colour,
// blended by its alpha and fading into the distance fog.
#include "Particle.fxh"

texture ParticleDot < string name = "Resources\\Textures\\PointSprite.dds"; >;
sampler2D DotSampler = sampler_state
{
    Texture = <ParticleDot>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

fragment PointspritePS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(DotSampler, glimra_SpriteCoord(vUv)) * vColour;
        glimra_Color = vec4(mix(texel.rgb, gs_fogColor.rgb, ParticleFogAmount(vDepth)), texel.a);
    }
}
technique Pointsprite < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0
    {
        VertexProgram = PointParticleVS; FragmentProgram = PointspritePS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; PointSpriteEnable = true;
    }
}

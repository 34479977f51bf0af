// Image particles (snow, smoke, the villagers' effects): the sheet's cell in the particle's colour,
// blended by its alpha and fading into the distance fog.
#include "Particle.fxh"

texture ParticleSheet < string name = "Resources\\Textures\\Particles.dds"; >;
sampler2D SheetSampler = sampler_state
{
    Texture = <ParticleSheet>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

fragment ImagePS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        vec4 texel = texture(SheetSampler, vUv) * vColour;
        glimra_Color = vec4(mix(texel.rgb, gs_fogColor.rgb, ParticleFogAmount(vDepth)), texel.a);
    }
}
technique Image < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0
    {
        VertexProgram = QuadParticleVS; FragmentProgram = ImagePS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

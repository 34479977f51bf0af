// Image particles that stand outside the village's air (the menu's snow): no fog.
#include "Particle.fxh"

texture ParticleSheet < string name = "Resources\\Textures\\Particles.dds"; >;
sampler2D SheetSampler = sampler_state
{
    Texture = <ParticleSheet>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

fragment ImageNoFogPS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        glimra_Color = texture(SheetSampler, vUv) * vColour;
    }
}
technique Image_NoFog < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0
    {
        VertexProgram = QuadParticleVS; FragmentProgram = ImageNoFogPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

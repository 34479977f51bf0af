// The emote bubbles and icons over the villagers: cells of the gossip sheet, never fogged.
#include "Particle.fxh"

texture GossipIcons < string name = "Resources\\Textures\\gossip_icons.tga"; >;
sampler2D IconSampler = sampler_state
{
    Texture = <GossipIcons>; MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

fragment GossipBillboardPS : ps_2_0
{
    in vec4 vColour;
    in vec2 vUv;
    in float vDepth;
    void main()
    {
        glimra_Color = texture(IconSampler, vUv) * vColour;
    }
}
technique GossipBillboard < string renderTarget = "FIXED_FUNCTION"; >
{
    pass P0
    {
        VertexProgram = QuadParticleVS; FragmentProgram = GossipBillboardPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

// Skinned figures under the sun: the material texture times the diffuse colour, with its
// highlight. The sky's share comes in SkinningAmbient.
#include "Shared.fxh"
#include "ObjectLighting.fxh"
#include "Skinning.fxh"

sampler2D DiffuseSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

fragment SkinningPS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vWorld;
    in vec2 vUv;
    void main()
    {
        vec4 albedo = texture(DiffuseSampler, vUv) * materialDiffuse;
        glimra_Color = vec4(SunLit(albedo.rgb, vNormal, vWorld), albedo.a);
    }
}
technique Skinning < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = SkinnedVS; FragmentProgram = SkinningPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = CCW;
    }
}

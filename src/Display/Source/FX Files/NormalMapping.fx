// Objects whose material names a normal map after the colour texture ("a.dds;a_normal.dds"):
// the sun on the normal bent by the map (stage 1) in the mesh's tangent frame. A material
// without a map samples black there, which is no direction: that surface keeps its own normal.
#include "ObjectVertex.fxh"

sampler2D NormalSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

fragment NormalMappingPS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vTangent;
    in vec3 vBinormal;
    in vec3 vWorld;
    in vec2 vUv;
    void main()
    {
        vec4 albedo = texture(DiffuseSampler, vUv) * materialDiffuse;
        vec3 texel = texture(NormalSampler, vUv).xyz;
        vec3 n = normalize(vNormal);
        if (dot(texel, texel) > 0.01)
        {
            vec3 bend = texel * 2.0 - 1.0;
            n = normalize(vTangent * bend.x + vBinormal * bend.y + n * max(bend.z, 0.1));
        }
        glimra_Color = vec4(SunLit(albedo.rgb, n, vWorld), albedo.a);
    }
}
technique NormalMapping < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = NormalMappedVS; FragmentProgram = NormalMappingPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = CCW;
    }
}

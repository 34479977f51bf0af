// Textured objects: the material texture (stage 0, set by the model per material) times the
// material's diffuse colour, lit by the sun, with its highlight.
#include "Shared.fxh"
#include "ObjectLighting.fxh"

sampler2D DiffuseSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

vertex TextureVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec3 vNormal;
    out vec3 vWorld;
    out vec2 vUv;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vNormal = mul(vec4(normal, 0.0), world).xyz;
        vWorld = mul(vec4(position.xyz, 1.0), world).xyz;
        vUv = uv;
    }
}
fragment TexturePS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vWorld;
    in vec2 vUv;
    void main()
    {
        vec4 albedo = texture(DiffuseSampler, vUv) * materialDiffuse;
        glimra_Color = vec4(LitSurface(albedo.rgb, vNormal, vWorld), albedo.a);
    }
}
technique TextureSurfaceDiffuseSpecular < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = TextureVS; FragmentProgram = TexturePS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = CCW;
    }
}

// The vertex programs of static objects and the pixel program of their ambient pass. The
// surface, ambient, fog and glow passes of one object must land on the same depths, so each
// object draws all its passes through the same vertex program.
#include "Shared.fxh"
#include "ObjectLighting.fxh"

sampler2D DiffuseSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

vertex ObjectVS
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

// Prepared meshes carry their tangent frame; the normal map bends the normal inside it.
vertex NormalMappedVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    layout(location = GLIMRA_TANGENT) in vec3 tangent;
    layout(location = GLIMRA_BINORMAL) in vec3 binormal;
    out vec3 vNormal;
    out vec3 vTangent;
    out vec3 vBinormal;
    out vec3 vWorld;
    out vec2 vUv;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vNormal = mul(vec4(normal, 0.0), world).xyz;
        vTangent = mul(vec4(tangent, 0.0), world).xyz;
        vBinormal = mul(vec4(binormal, 0.0), world).xyz;
        vWorld = mul(vec4(position.xyz, 1.0), world).xyz;
        vUv = uv;
    }
}

// The sky's light on the textured surface, added over the sunlit pass. A material without a
// texture samples black here, as it does in the surface pass.
fragment TextureAmbientPS : ps_2_0
{
    in vec2 vUv;
    void main()
    {
        vec4 albedo = texture(DiffuseSampler, vUv) * materialDiffuse;
        glimra_Color = vec4(SkyLit(albedo.rgb), 0.0);
    }
}

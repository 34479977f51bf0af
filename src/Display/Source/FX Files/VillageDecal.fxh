// Ground decals: copies of the terrain's own vertices (position, normal, colour, texture
// coordinates, tangent along u) with the decal's texture mapped over them. They land on the
// ground's depths exactly, so they draw where the ground did and write no depth of their own.
#include "VillageLight.fxh"

texture DecalTexture;
sampler2D DecalSampler = sampler_state
{
    Texture = <DecalTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Clamp; AddressV = Clamp;
};

vertex VillageDecalVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    layout(location = GLIMRA_COLOR0) in vec4 colour;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    layout(location = GLIMRA_TEXCOORD1) in vec3 tangent;
    out vec3 vNormal;
    out vec3 vTangent;
    out vec4 vColour;
    out vec2 vUv;
    out float vDepth;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vDepth = mul(vec4(position.xyz, 1.0), worldView).z;
        vNormal = normal;
        vTangent = tangent;
        vColour = colour;
        vUv = uv;
    }
}

code VillageDecalCover
{
    // The vertices reach past the decal's rectangle to whole terrain cells; outside the
    // texture's square nothing of the decal shows, whatever its edge texels hold.
    float Inside(vec2 uv)
    {
        vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
        return inside.x * inside.y;
    }
    // How much of the decal covers the ground: the texture's alpha, the fade or the clock in
    // the vertex alpha, nothing outside the square.
    float Cover(vec4 texel, vec4 colour, vec2 uv) { return texel.a * colour.a * Inside(uv); }
    // The vertex colour says how much of the decal takes the sun's and the sky's light, like
    // the ground: all of a dirt patch; an igloo's light pool (its colour near black) shines by
    // itself instead.
    float Lighted(vec4 colour) { return clamp(max(colour.r, max(colour.g, colour.b)), 0.0, 1.0); }
}

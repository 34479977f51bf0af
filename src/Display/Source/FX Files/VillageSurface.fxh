// The village ground: the terrain vertex (position, normal, texture coordinates, tangent) lit by
// the sun, its normal bent by the four noise normal maps each section sets, with the sky's light
// and the fog in the same pass (VillageAmbient gives back what the shadow's shade takes of them). Its techniques are
// drawn last of their class (drawLast): the igloos and villagers standing on it have laid their
// depth by then, so the snow they hide is never shaded.
#include "VillageLight.fxh"

texture BumpMapTexture1;
texture BumpMapTexture2;
texture BumpMapTexture3;
texture BumpMapTexture4;
sampler2D BumpMap1 = sampler_state { Texture = <BumpMapTexture1>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler2D BumpMap2 = sampler_state { Texture = <BumpMapTexture2>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler2D BumpMap3 = sampler_state { Texture = <BumpMapTexture3>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler2D BumpMap4 = sampler_state { Texture = <BumpMapTexture4>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

vertex VillageSurfaceVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    layout(location = GLIMRA_TEXCOORD1) in vec3 tangent;
    out vec2 vUv;
    out vec3 vNormal;
    out vec3 vTangent;
    out float vDepth;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vDepth = mul(vec4(position.xyz, 1.0), worldView).z;
        vUv = uv;
        vNormal = normal;
        vTangent = tangent;
    }
}

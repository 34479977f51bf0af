// The lake's surface: a flat quad of positions and texture coordinates.
#include "Shared.fxh"

float4 lakeColor = {0.55, 0.68, 0.78, 1.0};

vertex LakeVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec2 vUv;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vUv = uv;
    }
}

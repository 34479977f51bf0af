// Skinned figures on the GPU: each vertex blends up to four bones of the container's palette
// (26 world-space matrices per attribute group). The indices arrive as a colour, so they are
// turned back into bytes; the last weight is what the others leave.
#include "Shared.fxh"
#include "ObjectLighting.fxh"

float4x4 worldMatrixArray[26];
int CurNumBones = 1;

sampler2D DiffuseSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

vertex SkinningVS : vs_2_0
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_BLENDWEIGHT) in vec4 weights;
    layout(location = GLIMRA_BLENDINDICES) in vec4 packedIndices;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec3 vNormal;
    out vec3 vWorld;
    out vec2 vUv;
    void main()
    {
        ivec4 bones = ivec4(packedIndices.zyxw * 255.001953);
        float w[4] = float[4](weights.x, weights.y, weights.z, weights.w);
        int b[4] = int[4](bones.x, bones.y, bones.z, bones.w);
        vec3 p = vec3(0.0);
        vec3 n = vec3(0.0);
        float last = 1.0;
        int influences = clamp(CurNumBones, 0, 3);
        for (int i = 0; i < influences; ++i)
        {
            p += mul(vec4(position.xyz, 1.0), worldMatrixArray[b[i]]).xyz * w[i];
            n += mul(vec4(normal, 0.0), worldMatrixArray[b[i]]).xyz * w[i];
            last -= w[i];
        }
        p += mul(vec4(position.xyz, 1.0), worldMatrixArray[b[influences]]).xyz * last;
        n += mul(vec4(normal, 0.0), worldMatrixArray[b[influences]]).xyz * last;
        gl_Position = mul(vec4(p, 1.0), viewProjection);
        vNormal = n;
        vWorld = p;
        vUv = uv;
    }
}
fragment SkinningPS : ps_2_0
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
technique Skinning < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = SkinningVS; FragmentProgram = SkinningPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = CCW;
    }
}

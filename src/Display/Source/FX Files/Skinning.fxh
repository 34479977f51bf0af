// Skinned figures on the GPU: each vertex blends up to four bones of the container's palette
// (26 world-space matrices per attribute group). The indices arrive as a colour, so they are
// turned back into bytes; the last weight is what the others leave. Every skinned effect poses
// its vertices through SkinVertex, so they all put a vertex in the same place. Include it after
// Shared.fxh.
float4x4 worldMatrixArray[26];
int CurNumBones = 1;

code SkinnedVertex
{
    void SkinVertex(vec3 position, vec3 normal, vec4 weights, vec4 packedIndices, out vec3 p, out vec3 n)
    {
        ivec4 bones = ivec4(packedIndices.zyxw * 255.001953);
        float w[4] = float[4](weights.x, weights.y, weights.z, weights.w);
        int b[4] = int[4](bones.x, bones.y, bones.z, bones.w);
        p = vec3(0.0);
        n = vec3(0.0);
        float last = 1.0;
        int influences = clamp(CurNumBones, 0, 3);
        for (int i = 0; i < influences; ++i)
        {
            p += mul(vec4(position, 1.0), worldMatrixArray[b[i]]).xyz * w[i];
            n += mul(vec4(normal, 0.0), worldMatrixArray[b[i]]).xyz * w[i];
            last -= w[i];
        }
        p += mul(vec4(position, 1.0), worldMatrixArray[b[influences]]).xyz * last;
        n += mul(vec4(normal, 0.0), worldMatrixArray[b[influences]]).xyz * last;
    }
}

// The skinned vertex every skinned effect reads: world position, normal and texture coordinate.
vertex SkinnedVS : vs_2_0
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_BLENDWEIGHT) in vec4 weights;
    layout(location = GLIMRA_BLENDINDICES) in vec4 packedIndices;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec3 vNormal;
    out vec3 vWorld;
    out vec2 vUv;
    out float vDepth;
    void main()
    {
        vec3 p, n;
        SkinVertex(position.xyz, normal, weights, packedIndices, p, n);
        gl_Position = mul(vec4(p, 1.0), viewProjection);
        vNormal = n;
        vWorld = p;
        vUv = uv;
        vDepth = mul(vec4(p, 1.0), view).z;
    }
}

// Lit, coloured surfaces: the material's diffuse colour under the sun and the ambient light.
// The material's alpha blends the surface over what the buffer holds (a translucent ground shows
// the reflection under it). It also carries the shared parameters the render manager sets.
#include "Shared.fxh"

vertex StandardVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    out vec3 vNormal;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vNormal = mul(vec4(normal, 0.0), world).xyz;
    }
}
fragment StandardPS : ps_2_0
{
    in vec3 vNormal;
    void main()
    {
        float lit = max(dot(normalize(vNormal), -normalize(gs_lightDirection)), 0.0);
        vec3 colour = materialDiffuse.rgb * (gs_ambientLightColor.rgb + gs_lightColor.rgb * lit);
        glimra_Color = vec4(colour, materialDiffuse.a);
    }
}
technique Standard < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = StandardVS; FragmentProgram = StandardPS;
        ZEnable = true; ZFunc = LessEqual;
        AlphaBlendEnable = true; BlendOp = Add; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

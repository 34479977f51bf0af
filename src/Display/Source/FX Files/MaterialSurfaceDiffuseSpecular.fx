// Untextured objects: the material's diffuse colour lit by the sun, with its highlight.
#include "Shared.fxh"
#include "ObjectLighting.fxh"

vertex MaterialVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    out vec3 vNormal;
    out vec3 vWorld;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vNormal = mul(vec4(normal, 0.0), world).xyz;
        vWorld = mul(vec4(position.xyz, 1.0), world).xyz;
    }
}
fragment MaterialPS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vWorld;
    void main() { glimra_Color = vec4(LitSurface(materialDiffuse.rgb, vNormal, vWorld), materialDiffuse.a); }
}
technique MaterialSurfaceDiffuseSpecular < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = MaterialVS; FragmentProgram = MaterialPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = CCW;
    }
}

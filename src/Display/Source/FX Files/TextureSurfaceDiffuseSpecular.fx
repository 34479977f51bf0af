// Textured objects under the sun: the material texture (stage 0, set by the model per material)
// times the material's diffuse colour, with its highlight. TextureAmbient adds the sky.
#include "ObjectVertex.fxh"

fragment TexturePS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vWorld;
    in vec2 vUv;
    void main()
    {
        vec4 albedo = texture(DiffuseSampler, vUv) * materialDiffuse;
        glimra_Color = vec4(SunLit(albedo.rgb, vNormal, vWorld), albedo.a);
    }
}
technique TextureSurfaceDiffuseSpecular < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = ObjectVS; FragmentProgram = TexturePS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = CCW;
    }
}

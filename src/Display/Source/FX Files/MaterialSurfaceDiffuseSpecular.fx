// Untextured objects under the sun: the material's diffuse colour with its highlight.
#include "ObjectVertex.fxh"

fragment MaterialPS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vWorld;
    void main() { glimra_Color = vec4(SunLit(materialDiffuse.rgb, vNormal, vWorld), materialDiffuse.a); }
}
technique MaterialSurfaceDiffuseSpecular < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = ObjectVS; FragmentProgram = MaterialPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = CCW;
    }
}

// The frozen lake in the sun's light.
#include "Lake.fxh"

fragment LakePS : ps_1_1
{
    in vec2 vUv;
    void main() { glimra_Color = vec4(lakeColor.rgb * gs_lightColor.rgb * max(-gs_lightDirection.y, 0.0), 1.0); }
}
technique Lake < string renderTarget = "SURFACE"; >
{
    pass P0
    {
        VertexProgram = LakeVS; FragmentProgram = LakePS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = None;
    }
}

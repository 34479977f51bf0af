// The sky's light on the frozen lake.
#include "Lake.fxh"

fragment LakeAmbientPS : ps_1_1
{
    in vec2 vUv;
    void main() { glimra_Color = vec4(lakeColor.rgb * gs_ambientLightColor.rgb, 1.0); }
}
technique LakeAmbient < string renderTarget = "AMBIENT"; >
{
    pass P0
    {
        VertexProgram = LakeVS; FragmentProgram = LakeAmbientPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = None;
    }
}

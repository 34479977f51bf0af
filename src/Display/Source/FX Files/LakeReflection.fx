// What the ice mirrors: the reflection buffer seen through the lake, faded by its colour.
#include "Lake.fxh"

texture reflectionTexture < string bufferType = "REFLECTION"; >;
sampler2D Reflection = sampler_state { Texture = <reflectionTexture>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float reflectionAmount = 0.35;

vertex LakeReflectionVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    out vec4 vScreen;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vScreen = gl_Position;
    }
}
fragment LakeReflectionPS : ps_2_0
{
    in vec4 vScreen;
    void main()
    {
        vec2 screen = vScreen.xy / vScreen.w * 0.5 + 0.5;
        glimra_Color = vec4(texture(Reflection, screen).rgb, reflectionAmount);
    }
}
technique LakeReflection < string renderTarget = "REFLECTION"; >
{
    pass P0 < string inputTextures = "reflectionTexture"; >
    {
        VertexProgram = LakeReflectionVS; FragmentProgram = LakeReflectionPS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

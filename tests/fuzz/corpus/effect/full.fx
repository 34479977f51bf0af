#include "Common.fxh"
shared float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 Tint < string UIName = "tint"; > = {1, 0.5, 0.25f, -1};
float3 Lights[2] = float3(1, 2, 3, 4, 5, 6);
texture Picture < string name = "x.dds"; >;
sampler2D S = sampler_state { Texture = <Picture>; MinFilter = Linear; };
code H { vec4 f() { return Tint; } }
vertex VS : vs_1_1 { void main() { gl_Position = vec4(0); } }
fragment PS : ps_2_0 { void main() { glimra_Color = texture(S, vec2(0)); } }
technique T < string renderTarget = "SURFACE"; > { pass P < string inputTextures[] = {"Picture"}; > { VertexProgram = VS; FragmentProgram = PS; ZFunc = LessEqual; MinFilter[1] = Point; } }
technique { pass { Texture[0] = <Picture>; } }

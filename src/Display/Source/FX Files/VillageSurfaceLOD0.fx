// The village ground at detail level 0: the sun's and the sky's light
// under the fog, on a normal bent by all four noise maps.
#include "VillageSurface.fxh"

fragment VillageSurfaceLOD0PS : ps_2_0
{
    in vec2 vUv;
    in vec3 vNormal;
    in vec3 vTangent;
    in float vDepth;
    void main()
    {
        vec3 bend = Bend(texture(BumpMap1, vUv * 4.0)) + Bend(texture(BumpMap2, vUv * 9.0)) + Bend(texture(BumpMap3, vUv * 17.0)) + Bend(texture(BumpMap4, vUv * 31.0));
        glimra_Color = UnderSky(Lit(Frame(normalize(vNormal), normalize(vTangent), bend)).rgb, vDepth);
    }
}
technique VillageSurfaceLOD0 < string renderTarget = "SURFACE"; bool drawLast = true; >
{
    pass P0
    {
        VertexProgram = VillageSurfaceVS; FragmentProgram = VillageSurfaceLOD0PS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = None;
    }
}

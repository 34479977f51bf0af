// The village ground at detail level 1: the sun's and the sky's light
// under the fog, on a normal bent by the two coarser noise maps.
#include "VillageSurface.fxh"

fragment VillageSurfaceLOD1PS : ps_2_0
{
    in vec2 vUv;
    in vec3 vNormal;
    in vec3 vTangent;
    in float vDepth;
    void main()
    {
        vec3 bend = Bend(texture(BumpMap1, vUv * 4.0)) + Bend(texture(BumpMap2, vUv * 9.0));
        glimra_Color = UnderSky(Lit(Frame(normalize(vNormal), normalize(vTangent), bend)).rgb, vDepth);
    }
}
technique VillageSurfaceLOD1 < string renderTarget = "SURFACE"; bool drawLast = true; >
{
    pass P0
    {
        VertexProgram = VillageSurfaceVS; FragmentProgram = VillageSurfaceLOD1PS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = None;
    }
}

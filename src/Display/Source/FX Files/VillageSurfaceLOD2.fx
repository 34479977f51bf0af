// The village ground at detail level 2: the sun's and the sky's light
// under the fog, on a normal bent by the coarsest noise map only.
#include "VillageSurface.fxh"

fragment VillageSurfaceLOD2PS : ps_1_4
{
    in vec2 vUv;
    in vec3 vNormal;
    in vec3 vTangent;
    in float vDepth;
    void main()
    {
        vec3 bend = Bend(texture(BumpMap1, vUv * 4.0));
        glimra_Color = UnderSky(Lit(Frame(normalize(vNormal), normalize(vTangent), bend)).rgb, vDepth);
    }
}
technique VillageSurfaceLOD2 < string renderTarget = "SURFACE"; bool drawLast = true; >
{
    pass P0
    {
        VertexProgram = VillageSurfaceVS; FragmentProgram = VillageSurfaceLOD2PS;
        ZEnable = true; ZFunc = LessEqual; ZWriteEnable = true; CullMode = None;
    }
}

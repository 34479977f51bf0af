// Distance fog: the fog colour, more of it the farther the surface lies between the fog's start
// and end, blended by its alpha.
#include "Shared.fxh"

vertex FogVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    out float vDepth;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vDepth = mul(vec4(position.xyz, 1.0), worldView).z;
    }
}
fragment FogPS : ps_2_0
{
    in float vDepth;
    void main()
    {
        glimra_Color = vec4(gs_fogColor.rgb, FogAmount(vDepth));
    }
}

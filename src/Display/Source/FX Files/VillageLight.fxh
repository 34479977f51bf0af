// The sun on the village's snow, shared by the ground and the decals laid over it, so that a
// decal's edge meets the snow around it in the same light.
#include "Shared.fxh"

float4 snowColor = {0.92, 0.95, 1.0, 1.0};

code VillageSurfaceLight
{
    // A noise map's texel as a bend of the normal in the tangent frame.
    vec3 Bend(vec4 texel) { return texel.xyz * 2.0 - 1.0; }
    vec4 Lit(vec3 n)
    {
        float sun = max(dot(normalize(n), -gs_lightDirection), 0.0);
        return vec4(snowColor.rgb * (gs_lightColor.rgb * sun), 1.0);
    }
    // A colour in the sun's light with the sky's light as on white snow added, the whole under the
    // fog as far as it covers it at this depth: the ground's light in one pass.
    vec4 UnderSky(vec3 sunlit, float depth)
    {
        float fog = FogShown(depth);
        return vec4((sunlit + gs_ambientLightColor.rgb) * (1.0 - fog) + gs_fogColor.rgb * fog, 1.0);
    }
    vec3 Frame(vec3 n, vec3 t, vec3 bend)
    {
        vec3 b = cross(n, t);
        return normalize(t * bend.x + b * bend.y + n * max(bend.z, 0.1));
    }
}

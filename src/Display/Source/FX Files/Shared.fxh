// The values every effect shares through the pool: the render manager sets them once per frame
// (camera, time, screen edge) or per object (transforms, material); the weather sets the light
// and the fog.
shared float3 gs_eyePos = {0, 0, 0};
shared float4x4 world;
shared float4x4 view;
shared float4x4 worldView;
shared float4x4 worldViewProjection;
shared float4x4 viewProjection;
shared float3 gs_lightDirection = {0.0, -1.0, 0.0};
shared float4 gs_lightColor = {1, 1, 1, 1};
shared float4 gs_ambientLightColor = {0.3, 0.3, 0.3, 1};
shared float gs_shadowAmount = 0.5;
shared float gs_fogDensity = 1.0;
shared float gs_fogStart = 10.0;
shared float gs_fogEnd = 40.0;
shared float4 gs_fogColor = {0.8, 0.85, 0.9, 1};
shared float gs_snowAmount = 0.0;
shared float3 gs_snowDirection = {0, -1, 0};
shared float4 materialAmbient = {1, 1, 1, 1};
shared float4 materialDiffuse = {1, 1, 1, 1};
shared float4 materialSpecular = {0, 0, 0, 0};
shared float4 materialEmissive = {0, 0, 0, 0};
shared float materialPower = 1.0;
shared float2 gs_screenEdge = {1, 1};
shared float2 gs_halfAPixel = {0, 0};
shared float gs_time = 0.0;
shared float gs_fogShown = 1.0; // 0 while the fog is turned off

code DistanceFogAmount
{
    // How much of the fog's colour lies over a surface this deep in the view.
    float FogAmount(float depth)
    {
        float amount = clamp((depth - gs_fogStart) / max(gs_fogEnd - gs_fogStart, 0.001), 0.0, 1.0);
        return clamp(amount * gs_fogDensity, 0.0, 1.0);
    }
    // The same for a pass outside the fog class that draws the fog itself: none while it is off.
    float FogShown(float depth) { return FogAmount(depth) * gs_fogShown; }
}

code ScreenQuad
{
    // The render manager's quad is the unit square; this puts it over the whole target.
    vec4 QuadPosition(vec4 p) { return vec4(p.x * 2.0 - 1.0, p.y * 2.0 - 1.0, 0.5, 1.0); }
}

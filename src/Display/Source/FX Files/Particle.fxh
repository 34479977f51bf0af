// What every particle effect shares: quads (position, colour, one texture coordinate pair) and
// point sprites (position, size in world units, colour) written in world space, their colour
// times the sheet's texel, and the distance fog the lit image particles fade into. Particles are
// drawn after the scene is composed, straight onto the picture (the techniques draw where the
// frame stands), tested against the scene's depth without writing it, so they never hide one
// another.
#include "Shared.fxh"

float g_viewportHeight = 600.0;

code ParticleFog
{
    float ParticleFogAmount(float depth)
    {
        float amount = clamp((depth - gs_fogStart) / max(gs_fogEnd - gs_fogStart, 0.001), 0.0, 1.0);
        return clamp(amount * gs_fogDensity, 0.0, 1.0);
    }
}

vertex QuadParticleVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_COLOR0) in vec4 colour;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec4 vColour;
    out vec2 vUv;
    out float vDepth;
    void main()
    {
        gl_Position = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vDepth = mul(vec4(position.xyz, 1.0), worldView).z;
        vColour = colour;
        vUv = uv;
    }
}

// A sprite as tall on the screen as its world size at its distance: the centre and a point one
// size above it along the camera's up axis, both projected.
vertex PointParticleVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_PSIZE) in float size;
    layout(location = GLIMRA_COLOR0) in vec4 colour;
    out vec4 vColour;
    out vec2 vUv;
    out float vDepth;
    void main()
    {
        vec3 up = vec3(view[0][1], view[1][1], view[2][1]);
        vec4 centre = mul(vec4(position.xyz, 1.0), worldViewProjection);
        vec4 top = mul(vec4(position.xyz + up * size, 1.0), worldViewProjection);
        float w = max(centre.w, 0.0001);
        float tall = abs(top.y / max(top.w, 0.0001) - centre.y / w) * 0.5 * g_viewportHeight;
        gl_Position = centre;
        gl_PointSize = clamp(tall, 1.0, 256.0);
        vDepth = mul(vec4(position.xyz, 1.0), worldView).z;
        vColour = colour;
        vUv = vec2(0.5, 0.5);
    }
}

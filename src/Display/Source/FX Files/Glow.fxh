// The highlight of the object under the cursor: a warm light along its rim, breathing slowly,
// added over everything the object's own passes drew.
float4 glowColor = {1.0, 0.78, 0.35, 1.0};

fragment GlowPS : ps_2_0
{
    in vec3 vNormal;
    in vec3 vWorld;
    void main()
    {
        vec3 toEye = normalize(gs_eyePos - vWorld);
        float rim = 1.0 - abs(dot(normalize(vNormal), toEye));
        float breath = 0.8 + 0.2 * sin(gs_time * 4.0);
        glimra_Color = vec4(glowColor.rgb * (0.12 + rim * rim * 0.8) * breath, 0.0);
    }
}

// The light on an object's surface, split as the frame composes it: the sun's Lambert diffuse
// and Blinn highlight of the material's power go in the surface pass (so that shadows can take
// them away), the sky's ambient and the material's own glow go in the ambient pass added after
// the shadows. Every object effect lights through these.
code ObjectLighting
{
    vec3 SunLit(vec3 albedo, vec3 normal, vec3 worldPosition)
    {
        vec3 n = normalize(normal);
        vec3 toLight = -normalize(gs_lightDirection);
        float diffuse = max(dot(n, toLight), 0.0);
        vec3 halfway = normalize(toLight + normalize(gs_eyePos - worldPosition));
        float highlight = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), max(materialPower, 1.0)) : 0.0;
        return albedo * gs_lightColor.rgb * diffuse + materialSpecular.rgb * gs_lightColor.rgb * highlight;
    }
    vec3 SkyLit(vec3 albedo) { return albedo * gs_ambientLightColor.rgb + materialEmissive.rgb; }
}

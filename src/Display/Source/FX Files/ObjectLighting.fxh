// The sun on an object's surface: Lambert diffuse and a Blinn highlight of the material's
// power, over the ambient light. Every object effect lights through this one function.
code ObjectLighting
{
    vec3 LitSurface(vec3 albedo, vec3 normal, vec3 worldPosition)
    {
        vec3 n = normalize(normal);
        vec3 toLight = -normalize(gs_lightDirection);
        float diffuse = max(dot(n, toLight), 0.0);
        vec3 halfway = normalize(toLight + normalize(gs_eyePos - worldPosition));
        float highlight = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), max(materialPower, 1.0)) : 0.0;
        return albedo * (gs_ambientLightColor.rgb + gs_lightColor.rgb * diffuse) +
               materialSpecular.rgb * gs_lightColor.rgb * highlight;
    }
}

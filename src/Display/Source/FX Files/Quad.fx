// The user interface's screen quads: pre-transformed vertices with a colour and one texture
// coordinate, drawn over the scene. The quad manager binds each batch's texture on stage 0
// itself; the texture is modulated by the vertex colour, alpha too (a widget's tint fades it), and
// blended by its alpha.
technique Quad
{
    pass P0
    {
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        Lighting = false;
        FogEnable = false;
        AlphaTestEnable = false;
        AlphaBlendEnable = true;
        BlendOp = Add;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;

        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = None;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
    }
}

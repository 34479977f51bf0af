// Debug shapes as wire frames in their vertex colours on the fixed-function pipeline, unlit,
// hidden by what stands in front.
technique SimpleNoLigthWireFrameFFP
{
    pass P0
    {
        Lighting = false; FillMode = Wireframe; ZEnable = true; ZWriteEnable = false;
        AlphaBlendEnable = false; CullMode = None;
    }
}

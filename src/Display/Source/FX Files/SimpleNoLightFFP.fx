// Debug lines in their vertex colours on the fixed-function pipeline, unlit and over everything
// but hidden by what stands in front.
technique SimpleNoLightFFP
{
    pass P0
    {
        Lighting = false; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = false; CullMode = None;
    }
}

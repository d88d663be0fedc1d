// A planar shadow: the caster's own mesh, flattened onto the ground by its
// world matrix, darkening what lies under it. It writes no depth, so the
// ground keeps its own; the faces turned to the light cover the shadow
// once, and culling drops the others.
technique Shadow
{
    pass P0
    {
        Lighting = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        TextureFactor = 0x73000000;
        Stage[0].ColorOp = SelectArg1;
        Stage[0].ColorArg1 = TFactor;
        Stage[0].AlphaOp = SelectArg1;
        Stage[0].AlphaArg1 = TFactor;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}

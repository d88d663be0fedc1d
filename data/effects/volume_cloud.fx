// A cloud puff: the puff texture tinted by its vertex colour, blended over
// the sky, unlit and without fog.
texture tex0;

technique Puff
{
    pass P0
    {
        Lighting = false;
        FogEnable = false;
        CullMode = None;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        Texture[0] = tex0;
        Stage[0].ColorOp = Modulate;
        Stage[0].ColorArg1 = Texture;
        Stage[0].ColorArg2 = Diffuse;
        Stage[0].AlphaOp = Modulate;
        Stage[0].AlphaArg1 = Texture;
        Stage[0].AlphaArg2 = Diffuse;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}

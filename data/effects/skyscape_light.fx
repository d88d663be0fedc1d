// The dome lit by the device's lights, for a sky that wants its dome shaded.
texture tex0;

technique LitDome
{
    pass P0
    {
        Lighting = true;
        FogEnable = false;
        CullMode = None;
        ZWriteEnable = false;
        Texture[0] = tex0;
        Stage[0].ColorOp = Modulate;
        Stage[0].ColorArg1 = Texture;
        Stage[0].ColorArg2 = Diffuse;
        Stage[0].AlphaOp = SelectArg1;
        Stage[0].AlphaArg1 = Texture;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}

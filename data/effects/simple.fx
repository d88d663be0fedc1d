// The plain material: the first texture modulated by the lit vertex colour,
// with the device's transforms, lights, material and fog.
texture tex0;

technique Simple
{
    pass P0
    {
        Lighting = true;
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

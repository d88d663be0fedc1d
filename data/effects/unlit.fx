// Colours of their own, whatever the light: the sky round the path view and
// the mansion's lit windows. The first texture modulated by the vertex
// colour, smoothed by its smaller levels from afar.
texture tex0;

technique Unlit
{
    pass P0
    {
        Lighting = false;
        Texture[0] = tex0;
        Sampler[0].AddressU = Wrap;
        Sampler[0].AddressV = Clamp;
        Sampler[0].MinFilter = Linear;
        Sampler[0].MagFilter = Linear;
        Sampler[0].MipFilter = Linear;
        Stage[0].ColorOp = Modulate;
        Stage[0].ColorArg1 = Texture;
        Stage[0].ColorArg2 = Diffuse;
        Stage[0].AlphaOp = SelectArg1;
        Stage[0].AlphaArg1 = Texture;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}

// The path view's scenery: the first texture, repeating, smoothed by its
// smaller levels from afar, modulated by the lit vertex colour.
texture tex0;

technique Scenery
{
    pass P0
    {
        Lighting = true;
        Texture[0] = tex0;
        Sampler[0].AddressU = Wrap;
        Sampler[0].AddressV = Wrap;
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

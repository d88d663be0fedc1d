// The level's ground: the colour map once over the whole level with the
// detail map repeating over it on the second coordinates for grain. Its
// colours are its own, unlit; fog stays off, since vertex fog over one quad
// this large would cover it whole.
texture tex0;
texture tex1;

technique Terrain
{
    pass P0
    {
        Lighting = false;
        FogEnable = false;
        CullMode = None;
        Texture[0] = tex0;
        Sampler[0].AddressU = Clamp;
        Sampler[0].AddressV = Clamp;
        Sampler[0].MinFilter = Linear;
        Sampler[0].MagFilter = Linear;
        Stage[0].ColorOp = Modulate;
        Stage[0].ColorArg1 = Texture;
        Stage[0].ColorArg2 = Diffuse;
        Stage[0].AlphaOp = SelectArg1;
        Stage[0].AlphaArg1 = Diffuse;
        Texture[1] = tex1;
        Sampler[1].AddressU = Wrap;
        Sampler[1].AddressV = Wrap;
        Sampler[1].MinFilter = Linear;
        Sampler[1].MagFilter = Linear;
        Sampler[1].MipFilter = Linear;
        Stage[1].TexCoordIndex = 1;
        Stage[1].ColorOp = Modulate2x;
        Stage[1].ColorArg1 = Texture;
        Stage[1].ColorArg2 = Current;
        Stage[1].AlphaOp = SelectArg1;
        Stage[1].AlphaArg1 = Current;
        Stage[2].ColorOp = Disable;
        Stage[2].AlphaOp = Disable;
    }
}

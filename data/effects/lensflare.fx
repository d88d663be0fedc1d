// Lens flare elements in screen pixels: the texture times the vertex colour,
// whose alpha carries the flare's fade, added over the scene; unlit, without
// depth or fog.
texture tex0;

technique Flare
{
    pass P0
    {
        Lighting = false;
        ZEnable = false;
        ZWriteEnable = false;
        FogEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        Texture[0] = tex0;
        Sampler[0].MinFilter = Linear;
        Sampler[0].MagFilter = Linear;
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

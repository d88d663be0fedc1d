// Particles: the first texture times the vertex colour, added onto the
// scene by its alpha, so overlapping sparkles brighten. Depth is tested but
// not written, so particles never hide one another; unlit and without fog.
texture tex0;

technique Additive
{
    pass P0
    {
        Lighting = false;
        FogEnable = false;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        Texture[0] = tex0;
        Sampler[0].AddressU = Clamp;
        Sampler[0].AddressV = Clamp;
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

// A sky body: its texture's colour, its alpha faded by the quad's vertex
// alpha, laid over the sky behind it; unlit and without fog.
texture tex0;

technique Body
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
        Stage[0].ColorOp = SelectArg1;
        Stage[0].ColorArg1 = Texture;
        Stage[0].AlphaOp = Modulate;
        Stage[0].AlphaArg1 = Texture;
        Stage[0].AlphaArg2 = Diffuse;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}

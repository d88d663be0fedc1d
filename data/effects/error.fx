// Drawn in place of an effect that does not load: a loud magenta, unlit,
// so that the missing effect is seen at once.
texture tex0;

technique Loud
{
    pass P0
    {
        Lighting = false;
        vertex
        {
            void main()
            {
                gl_Position = fx_Projection * (fx_View * (fx_World * vec4(aPosition.xyz, 1.0)));
            }
        }
        fragment
        {
            void main()
            {
                fragColor = vec4(1.0, 0.0, 1.0, 1.0);
            }
        }
    }
}

// Without programs: the texture factor alone.
technique LoudFixed
{
    pass P0
    {
        Lighting = false;
        TextureFactor = 0xFFFF00FF;
        Stage[0].ColorOp = SelectArg1;
        Stage[0].ColorArg1 = TFactor;
        Stage[0].AlphaOp = SelectArg1;
        Stage[0].AlphaArg1 = TFactor;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}

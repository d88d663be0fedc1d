// The path's own look, for looking at the path: its segments as lines of
// their vertex colour, unlit. Each segment is a triangle without area, so
// only its edges show.
texture tex0;

technique Lines
{
    pass P0
    {
        Lighting = false;
        FillMode = Wireframe;
        CullMode = None;
        Stage[0].ColorOp = SelectArg1;
        Stage[0].ColorArg1 = Diffuse;
        Stage[0].AlphaOp = SelectArg1;
        Stage[0].AlphaArg1 = Diffuse;
        Stage[1].ColorOp = Disable;
        Stage[1].AlphaOp = Disable;
    }
}

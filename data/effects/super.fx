// The super weapon's flash: a quad given in screen pixels whose grey vertex
// colour is added to the picture, over everything, without depth or fog.
technique Flash
{
    pass P0
    {
        Lighting = false;
        ZEnable = false;
        ZWriteEnable = false;
        FogEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;

        vertex
        {
            out vec4 colour;
            void main()
            {
                gl_Position = fx_ScreenPosition(aPosition);
                colour = aDiffuse;
            }
        }
        fragment
        {
            in vec4 colour;
            void main()
            {
                fragColor = colour;
            }
        }
    }
}

// The grain laid into the glow, in the glow target: the noise picture's
// upper three quarters fall texel for texel on the glow's pixels, so each
// pixel gets the glow as its own square under the grain, and the grain's
// alpha. Laid over the picture with the grain's alpha, this adds the glow
// and blends the grain over in one full-screen draw.
texture tex0;   // the glow
texture tex1;   // the noise

technique Lay
{
    pass Grain
    {
        AlphaBlendEnable = false;
        Sampler[0].AddressU = Clamp;
        Sampler[0].AddressV = Clamp;
        Sampler[0].MipFilter = None;
        Sampler[1].AddressU = Clamp;
        Sampler[1].AddressV = Clamp;
        Sampler[1].MipFilter = None;

        vertex
        {
            out vec2 uv;
            void main()
            {
                gl_Position = fx_ScreenPosition(aPosition);
                uv = aTexCoord0;
            }
        }
        fragment
        {
            in vec2 uv;
            void main()
            {
                vec3 glow = texture(tex0, uv).rgb;
                vec4 grain = texture(tex1, uv * vec2(1.0, 0.75));
                fragColor = vec4(glow * glow * (1.0 - grain.a) + grain.rgb * grain.a, grain.a);
            }
        }
    }
}

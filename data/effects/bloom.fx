// First half of the glow, drawn from the small copy of the picture into the
// glow target a quarter its size across: keeps what is brighter than the
// threshold and spreads it sideways. The 21 taps, three texels of the
// 512-wide picture apart, sample the spread of a fine pass followed by a
// coarse one, so one pass at this size gives what four did at the copy's.
texture tex0;

technique Across
{
    pass Spread
    {
        AlphaBlendEnable = false;
        Sampler[0].AddressU = Clamp;
        Sampler[0].AddressV = Clamp;
        Sampler[0].MipFilter = None;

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
            const float kWeights[11] = float[](0.1123, 0.1036, 0.0967, 0.0777, 0.0620, 0.0433, 0.0287, 0.0172,
                                               0.0091, 0.0039, 0.0007);
            const float kStep = 3.0 / 512.0;
            void main()
            {
                vec3 sum = vec3(0.0);
                for (int i = -10; i <= 10; ++i) {
                    vec3 colour = texture(tex0, uv + vec2(float(i) * kStep, 0.0)).rgb;
                    sum += max(colour - vec3(0.6), vec3(0.0)) * 2.5 * kWeights[abs(i)];
                }
                fragColor = vec4(sum, 1.0);
            }
        }
    }
}

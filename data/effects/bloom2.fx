// Second half of the glow: spreads the bright parts up and down as the
// first half spread them sideways, in the glow target.
texture tex0;

technique Down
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
            const float kStep = 3.0 / 384.0;
            const float kGain = 1.5;
            void main()
            {
                vec3 sum = vec3(0.0);
                for (int i = -10; i <= 10; ++i) {
                    sum += texture(tex0, uv + vec2(0.0, float(i) * kStep)).rgb * kWeights[abs(i)];
                }
                // The glow is added as its own square: lifted, so it reaches further.
                fragColor = vec4(min(sum * kGain, vec3(1.0)), 1.0);
            }
        }
    }
}

// Second half of the glow: spreads the bright parts up and down, finely,
// then coarsely.
texture tex0;

technique Down
{
    pass Fine
    {
        AlphaBlendEnable = false;
        Sampler[0].AddressU = Clamp;
        Sampler[0].AddressV = Clamp;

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
            const float kWeights[5] = float[](0.227, 0.194, 0.122, 0.054, 0.016);
            const float kStep = 1.5 / 384.0;
            void main()
            {
                vec3 sum = vec3(0.0);
                for (int i = -4; i <= 4; ++i) {
                    sum += texture(tex0, uv + vec2(0.0, float(i) * kStep)).rgb * kWeights[abs(i)];
                }
                fragColor = vec4(sum, 1.0);
            }
        }
    }
    pass Coarse
    {
        AlphaBlendEnable = false;
        Sampler[0].AddressU = Clamp;
        Sampler[0].AddressV = Clamp;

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
            const float kWeights[5] = float[](0.227, 0.194, 0.122, 0.054, 0.016);
            const float kStep = 6.0 / 384.0;
            const float kGain = 1.5;
            void main()
            {
                vec3 sum = vec3(0.0);
                for (int i = -4; i <= 4; ++i) {
                    sum += texture(tex0, uv + vec2(0.0, float(i) * kStep)).rgb * kWeights[abs(i)];
                }
                // The glow is added as its own square: lifted, so it reaches further.
                fragColor = vec4(min(sum * kGain, vec3(1.0)), 1.0);
            }
        }
    }
}

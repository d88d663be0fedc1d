// First half of the glow, drawn on the 512 x 384 copy of the picture: keeps
// what is brighter than the threshold and spreads it sideways, first finely,
// then coarsely over the fine result (each pass reads what the last wrote).
texture tex0;

technique Across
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
            const float kStep = 1.5 / 512.0;
            void main()
            {
                vec3 sum = vec3(0.0);
                for (int i = -4; i <= 4; ++i) {
                    vec3 colour = texture(tex0, uv + vec2(float(i) * kStep, 0.0)).rgb;
                    sum += max(colour - vec3(0.6), vec3(0.0)) * 2.5 * kWeights[abs(i)];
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
            const float kStep = 6.0 / 512.0;
            void main()
            {
                vec3 sum = vec3(0.0);
                for (int i = -4; i <= 4; ++i) {
                    sum += texture(tex0, uv + vec2(float(i) * kStep, 0.0)).rgb * kWeights[abs(i)];
                }
                fragColor = vec4(sum, 1.0);
            }
        }
    }
}

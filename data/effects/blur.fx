// Motion blur: the picture smeared along the lines from the screen centre,
// the more the faster the car goes (SpeedRatio, 0..1) and the more the mask
// allows at each place. The alpha it writes is the share of the smeared
// picture laid over the sharp one.
texture tex0;   // the picture drawn so far
texture tex1;   // the mask: alpha is how much blur each place takes
float SpeedRatio;
int Forward;    // 1: streaks run outwards, as when driving forwards

technique Radial
{
    pass P0
    {
        AlphaBlendEnable = false;
        Sampler[0].AddressU = Clamp;
        Sampler[0].AddressV = Clamp;
        Sampler[1].AddressU = Clamp;
        Sampler[1].AddressV = Clamp;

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
            const int kTaps = 10;
            const float kLength = 0.25;
            void main()
            {
                float amount = SpeedRatio * texture(tex1, uv).a;
                float direction = Forward != 0 ? -1.0 : 1.0;
                vec2 step = (uv - vec2(0.5)) * direction * kLength * amount / float(kTaps);
                vec3 sum = vec3(0.0);
                for (int i = 0; i < kTaps; ++i) {
                    sum += texture(tex0, uv + step * float(i)).rgb;
                }
                fragColor = vec4(sum / float(kTaps), amount);
            }
        }
    }
}

#version 330 core
// The picture as the default stages draw it (texel times vertex colour, or the vertex colour
// alone where nothing is bound), its alpha scaled by alpha_mul: whatever draws under it fades.
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform int uHasTexture = 1;
uniform vec2 texel_size = vec2(0.0);
uniform float alpha_mul = 1.0;

out vec4 fragColour;

void main()
{
    vec4 texel = uHasTexture == 1 ? texture(uTexture0, vTexCoord0) : vec4(1.0);
    vec4 colour = texel * vColour;
    fragColour = vec4(colour.rgb, colour.a * clamp(alpha_mul, 0.0, 1.0));
}

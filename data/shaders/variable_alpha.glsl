#version 330 core
// A widget and everything drawn inside it fade together: the texel times the vertex colour,
// its alpha scaled by alpha_mul.
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform vec2 texel_size = vec2(0.0);
uniform float alpha_mul = 1.0;

out vec4 fragColour;

void main()
{
    vec4 texel = texture(uTexture0, vTexCoord0) * vColour;
    fragColour = vec4(texel.rgb, texel.a * alpha_mul);
}

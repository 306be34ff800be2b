#version 330 core
// Glyph outline: the outline colour wherever the glyph with its outline covers (texel alpha).
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform vec2 texel_size = vec2(0.0);
uniform vec4 outline_color = vec4(0.0, 0.0, 0.0, 1.0);

out vec4 fragColour;

void main()
{
    vec4 texel = texture(uTexture0, vTexCoord0);
    fragColour = vec4(outline_color.rgb, outline_color.a * vColour.a * texel.a);
}

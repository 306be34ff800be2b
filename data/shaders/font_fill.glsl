#version 330 core
// Glyph fill. The glyph texels carry the fill coverage in blue and a top-to-bottom ramp in red,
// which blends the fill between the two gradient colours. Glyphs rasterised without an outline
// keep their coverage in alpha and a full blue, so the fill takes the smaller of the two.
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform vec2 texel_size = vec2(0.0);
uniform vec4 gradient_from = vec4(1.0);
uniform vec4 gradient_to = vec4(1.0);

out vec4 fragColour;

void main()
{
    vec4 texel = texture(uTexture0, vTexCoord0);
    vec4 tint = mix(gradient_from, gradient_to, texel.r);
    fragColour = vec4(vColour.rgb * tint.rgb, vColour.a * tint.a * min(texel.a, texel.b));
}

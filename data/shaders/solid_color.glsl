#version 330 core
// One colour through the texture's alpha: drawn a few pixels off in each direction, copies of a
// body leave a rim of its silhouette. The vertex colour plays no part, so tinted parts outline
// in the same colour.
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform vec2 texel_size = vec2(0.0);
uniform vec4 solid_color = vec4(1.0);

out vec4 fragColour;

void main()
{
    fragColour = vec4(solid_color.rgb, solid_color.a * texture(uTexture0, vTexCoord0).a);
}

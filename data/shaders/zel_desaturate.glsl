#version 330 core
// The picture in grey, tinted by blend_color, whose alpha scales the picture's: with the default
// white it is a plain grey copy; drawn additively over the picture it lights it up.
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform int uHasTexture = 1;
uniform vec2 texel_size = vec2(0.0);
uniform vec4 blend_color = vec4(1.0);

out vec4 fragColour;

void main()
{
    vec4 texel = uHasTexture == 1 ? texture(uTexture0, vTexCoord0) : vec4(1.0);
    vec4 colour = texel * vColour;
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    fragColour = vec4(vec3(grey) * blend_color.rgb, colour.a * blend_color.a);
}

#version 330 core
// One vertical step of a five-tap blur over the drawn picture; radius scales the tap spacing.
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform vec2 texel_size = vec2(0.0);
uniform float radius = 1.0;

out vec4 fragColour;

void main()
{
    vec2 offset = vec2(0.0, texel_size.y) * radius;
    vec4 sum = texture(uTexture0, vTexCoord0) * 0.375;
    sum += texture(uTexture0, vTexCoord0 + offset) * 0.25;
    sum += texture(uTexture0, vTexCoord0 - offset) * 0.25;
    sum += texture(uTexture0, vTexCoord0 + offset * 2.0) * 0.0625;
    sum += texture(uTexture0, vTexCoord0 - offset * 2.0) * 0.0625;
    fragColour = sum * vColour;
}
